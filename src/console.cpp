// Writing lines and prompts, reading answers a byte at a time.
#include "console.h"

// The C streams rather than iostreams: they start without the iostream
// runtime, and in text mode they write "\n" as the platform's line end
// (CR LF on Windows) by themselves.
void write_line(console& con, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), con.out);
    std::putc('\n', con.out);
}

// A byte at a time, so that a lone CR ends the line the moment it arrives:
// a peer that sends "word\r" and waits gets its verdict. The flush makes the
// whole round visible before the wait, on a terminal and on a pipe alike.
std::optional<std::string> prompt_line(console& con, std::string_view prompt) {
    std::fwrite(prompt.data(), 1, prompt.size(), con.out);
    if (std::fflush(con.out) != 0) {
        return std::nullopt;  // nobody can see the question
    }
    int c = std::getc(con.in);
    if (con.after_cr && c == '\n') {
        c = std::getc(con.in);
    }
    con.after_cr = false;
    std::string line;
    for (; c != EOF; c = std::getc(con.in)) {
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
    // A last line with no line end still counts; a failed read does not.
    if (line.empty() || std::ferror(con.in) != 0) {
        return std::nullopt;
    }
    return line;
}
