// SPDX-License-Identifier: MIT
// The main loop, and how the end of a game is told to the player and the
// caller.
#include "main_loop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>

namespace {

// Only A to Z can make a line equal "yes" or "no", so only they are lowered,
// the same in every locale.
std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

}  // namespace

// The first round is played without asking. The whole line is compared:
// blanks around the word, "y", "n" and an empty line are all invalid and
// the question comes again, as often as it takes. Lost output must not look
// like success, so even "no" ends as a failed write when the closing line
// cannot be written.
game_end run_app(console& con, const round_sources& sources) {
    write_line(con, "Running application...");
    if (const std::optional<game_end> end = play_round(con, sources)) {
        return *end;
    }
    for (;;) {
        const reply response = prompt_line(con, "Do you want to run the app again? (yes/no) ");
        if (const game_end* end = std::get_if<game_end>(&response)) {
            return *end;
        }
        const std::string answer = lower_ascii(std::get<std::string>(response));
        if (answer == "no") {
            write_line(con, "Exiting the application.");
            return flush_output(con).value_or(game_end{end_cause::said_no});
        }
        if (answer == "yes") {
            write_line(con, "Running application again...");
            if (const std::optional<game_end> end = play_round(con, sources)) {
                return *end;
            }
        } else {
            write_line(con, "Invalid response. Please enter 'yes' or 'no'.");
        }
    }
}

int exit_status(end_cause cause) {
    switch (cause) {
        case end_cause::said_no:
            return 0;
        case end_cause::input_ended:
            return 1;
        case end_cause::read_failed:
        case end_cause::write_failed:
            return 2;
    }
    return 2;  // not reached: every cause is listed above
}

// When input ends or fails, the last thing written was a prompt; at a
// terminal the cursor still stands after it, so the message starts a line
// of its own there, and nowhere else. The system's reason follows the cause
// wherever the C library gave one.
void report_end(console& con, const game_end& end) {
    const char* message = nullptr;
    switch (end.cause) {
        case end_cause::said_no:
            return;
        case end_cause::input_ended:
            message = "tolvane-words: end of input";
            break;
        case end_cause::read_failed:
            message = "tolvane-words: cannot read standard input";
            break;
        case end_cause::write_failed:
            message = "tolvane-words: cannot write standard output";
            break;
    }
    if (end.cause != end_cause::write_failed && errors_follow_prompts(con)) {
        std::fputc('\n', con.err);
    }
    std::fputs(message, con.err);
    if (end.error != 0) {
        std::fprintf(con.err, ": %s", std::strerror(end.error));
    }
    std::fputc('\n', con.err);
}
