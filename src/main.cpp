// SPDX-License-Identifier: MIT
// The program's entry. Arguments are ignored: the game has no options.
#include "main_loop.h"
#include "platform.h"

int main() {
    set_up_process();
    console con;
    const game_end end = run_app(con, round_sources{});
    report_end(con, end);
    return exit_status(end.cause);
}
