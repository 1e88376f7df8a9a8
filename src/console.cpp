// SPDX-License-Identifier: MIT
// Writing lines and prompts, reading answers a byte at a time: the same on
// every platform, over the primitives of platform.h.
#include "console.h"

#include <cerrno>
#include <utility>

#include "platform.h"

// Lines are kept until the next prompt, so that a round reaches the
// system in one write.
void write_line(console& con, std::string_view text) {
    con.unwritten += text;
    con.unwritten += '\n';
}

std::optional<game_end> flush_output(console& con) {
    const int error = write_all(con.out, con.unwritten);
    con.unwritten.clear();
    if (error != 0) {
        return game_end{end_cause::write_failed, error};
    }
    return std::nullopt;
}

std::optional<game_end> show_prompt(console& con, std::string_view prompt) {
    con.unwritten += prompt;
    return flush_output(con);
}

// A byte at a time, so that a lone CR ends the line the moment it arrives:
// a peer that sends "word\r" and waits gets its verdict.
reply read_line(console& con) {
    // An LF as the first byte completes the CR that ended the last line.
    bool lf_completes_cr = std::exchange(con.after_cr, false);
    std::string line;
    for (;;) {
        const int c = next_byte(con.in);
        if (c == EOF) {
            break;
        }
        if (std::exchange(lf_completes_cr, false) && c == '\n') {
            continue;
        }
        if (c == '\n') {
            return line;
        }
        if (c == '\r') {
            con.after_cr = true;
            return line;
        }
        if (line.size() < longest_kept_line) {
            line.push_back(static_cast<char>(c));
        }
    }
    if (std::ferror(con.in) != 0) {
        return game_end{end_cause::read_failed, errno};
    }
    // A last line with no line end still counts.
    if (line.empty()) {
        return game_end{end_cause::input_ended};
    }
    // Typed at a terminal and ended by the end-of-file key, it may have left
    // the cursor after the echoed answer: the next line starts a line of
    // its own.
    if (unended_line_leaves_cursor(con.in, con.out)) {
        con.unwritten += '\n';
    }
    return line;
}

// The flush makes the whole round visible before the wait, on a terminal
// and on a pipe alike.
reply prompt_line(console& con, std::string_view prompt) {
    if (const std::optional<game_end> end = show_prompt(con, prompt)) {
        return *end;  // nobody can see the question
    }
    return read_line(con);
}

bool errors_follow_prompts(const console& con) {
    return is_terminal(con.out) && is_terminal(con.err);
}
