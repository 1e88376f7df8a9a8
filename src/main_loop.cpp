// The main loop and the way the game's end becomes an exit status.
#include "main_loop.h"

#include <algorithm>
#include <string>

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
// the question comes again, as often as it takes.
bool run_app(console& con, const round_sources& sources) {
    write_line(con, "Running application...");
    if (!play_round(con, sources)) {
        return false;
    }
    for (;;) {
        const std::optional<std::string> response =
            prompt_line(con, "Do you want to run the app again? (yes/no) ");
        if (!response) {
            return false;
        }
        const std::string answer = lower_ascii(*response);
        if (answer == "no") {
            write_line(con, "Exiting the application.");
            return true;
        }
        if (answer == "yes") {
            write_line(con, "Running application again...");
            if (!play_round(con, sources)) {
                return false;
            }
        } else {
            write_line(con, "Invalid response. Please enter 'yes' or 'no'.");
        }
    }
}

// Lost output must not look like success, even after "no". The error lines
// for missing input start on a line of their own, since the cursor still
// stands after a prompt on a terminal.
int exit_status(console& con, bool said_no) {
    if (std::fflush(con.out) != 0 || std::ferror(con.out) != 0) {
        std::fputs("tolvane-words: cannot write standard output\n", con.err);
        return exit_io_failed;
    }
    if (std::ferror(con.in) != 0) {
        std::fputs("\ntolvane-words: cannot read standard input\n", con.err);
        return exit_io_failed;
    }
    if (!said_no) {
        std::fputs("\ntolvane-words: end of input\n", con.err);
        return exit_input_ended;
    }
    return exit_said_no;
}

int run_app() {
    console con;
    const bool said_no = run_app(con, round_sources{});
    return exit_status(con, said_no);
}
