// SPDX-License-Identifier: MIT
// Writing lines and prompts, reading answers a byte at a time.
#include "console.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#endif

namespace {

// Input handed over non-blocking (by a parent that set it on its pipe, or a
// terminal left so by a program that crashed) fails a read with EAGAIN
// until something comes. Waiting in poll is what a blocking read would
// have done, with no CPU spent. Windows streams have no such mode.
bool waited_for_input([[maybe_unused]] std::FILE* in) {
#ifdef _WIN32
    return false;
#else
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd ready{fileno(in), POLLIN, 0};
    while (poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    std::clearerr(in);
    return true;
#endif
}

// The next byte of input, or EOF when input has ended or failed.
int next_byte(std::FILE* in) {
    int c = std::getc(in);
    while (c == EOF && std::ferror(in) != 0 && waited_for_input(in)) {
        c = std::getc(in);
    }
    return c;
}

}  // namespace

// In the Windows C runtime's text mode, a lone CR waits for the byte after
// it (to see whether it is CR LF) and byte 0x1A ends the input. Pipes and
// files are read in binary mode instead, so that the game's own line ends
// are the only ones there are, as elsewhere. A console keeps text mode:
// there Ctrl-Z then Enter is how Windows users end input.
console standard_console() {
#ifdef _WIN32
    if (_isatty(_fileno(stdin)) == 0) {
        _setmode(_fileno(stdin), _O_BINARY);
    }
#endif
    return {};
}

// The C streams rather than iostreams: they start without the iostream
// runtime, and in text mode they write "\n" as the platform's line end
// (CR LF on Windows) by themselves.
void write_line(console& con, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), con.out);
    std::putc('\n', con.out);
}

// A write that failed inside an earlier buffer flush leaves only the error
// flag behind, so both are checked.
std::optional<game_end> flush_output(console& con) {
    if (std::fflush(con.out) != 0 || std::ferror(con.out) != 0) {
        return game_end{end_cause::write_failed, errno};
    }
    return std::nullopt;
}

// A byte at a time, so that a lone CR ends the line the moment it arrives:
// a peer that sends "word\r" and waits gets its verdict. The flush makes the
// whole round visible before the wait, on a terminal and on a pipe alike.
reply prompt_line(console& con, std::string_view prompt) {
    std::fwrite(prompt.data(), 1, prompt.size(), con.out);
    if (const std::optional<game_end> end = flush_output(con)) {
        return *end;  // nobody can see the question
    }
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
    return line;
}
