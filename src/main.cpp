// SPDX-License-Identifier: MIT
// The program's entry. Arguments are ignored: the game has no options.
#include "main_loop.h"

int main() {
    console con = standard_console();
    const game_end end = run_app(con, round_sources{});
    report_end(con, end);
    return exit_status(end.cause);
}
