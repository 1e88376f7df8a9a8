// SPDX-License-Identifier: MIT
// Writing lines and prompts, reading answers a byte at a time; the only
// platform code of the game.
#include "console.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>

#include <csignal>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
// In a web page the standard streams are the page's terminal (web/): it
// hands over the bytes typed as its line discipline passes them on, and
// shows what is written. Waiting for a key yields to the page, which runs
// on; the game's own loop stays as it is.
constexpr int nothing_typed_yet = -2;
// clang-format off
EM_JS(int, page_take_byte, (), { return Module.terminal.takeByte(); });
EM_ASYNC_JS(void, page_wait_for_input, (), { await Module.terminal.waitForInput(); });
EM_JS(void, page_write, (const char* text, std::size_t size), {
    Module.terminal.write(HEAPU8.slice(text, text + size));
});
// clang-format on
#endif

enum class direction { in, out };

int descriptor(std::FILE* stream) {
#ifdef _WIN32
    return _fileno(stream);
#else
    return fileno(stream);
#endif
}

bool is_terminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(descriptor(stream)) != 0;
#else
    return isatty(descriptor(stream)) != 0;
#endif
}

// A stream handed over non-blocking (by a parent that set it on its pipe,
// or a terminal left so by a program that crashed) fails a read or a write
// with EAGAIN until it is ready. Waiting in poll is what a blocking stream
// would have done, with no CPU spent. Windows streams have no such mode.
bool waited_until_ready([[maybe_unused]] int fd, [[maybe_unused]] direction way) {
#ifdef _WIN32
    return false;
#else
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    const short event = way == direction::in ? POLLIN : POLLOUT;
    pollfd ready{fd, event, 0};
    while (poll(&ready, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
#endif
}

#ifndef _WIN32
// The status a shell reports for a process killed by a signal: 128 plus
// the signal's number.
constexpr int killed_by_signal_status = 128;

extern "C" void end_as_by_signal(int signal) {
    _exit(killed_by_signal_status + signal);
}

// The first process of a namespace (a container started without an init,
// or "unshare --pid --fork") is spared every signal left at its default
// action, so Ctrl-C and a stop request would be dropped and the game would
// wait on. There, and only there, those signals end the game as they end
// it anywhere else; one that the parent set to be ignored stays ignored.
void end_by_interrupts_as_first_process() {
    if (getpid() != 1) {
        return;
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
            action.sa_handler = end_as_by_signal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = 0;
            sigaction(signal, &action, nullptr);
        }
    }
}
#endif

// The next byte of input, or EOF when input has ended or failed.
int next_byte(std::FILE* in) {
#ifdef __EMSCRIPTEN__
    if (in == stdin) {
        int c = page_take_byte();
        while (c == nothing_typed_yet) {
            page_wait_for_input();
            c = page_take_byte();
        }
        return c;
    }
#endif
    int c = std::getc(in);
    while (c == EOF && std::ferror(in) != 0 && waited_until_ready(descriptor(in), direction::in)) {
        std::clearerr(in);
        c = std::getc(in);
    }
    return c;
}

// Hands all of text to the descriptor, which may take it a part at a time.
// Returns 0, or the errno of the write that failed. The C library's own
// buffer is not used: on a write refused with EAGAIN it drops what it has
// not written, where this waits and writes the rest.
int write_all(int fd, std::string_view text) {
#ifdef __EMSCRIPTEN__
    if (fd == STDOUT_FILENO) {
        page_write(text.data(), text.size());
        return 0;
    }
#endif
    while (!text.empty()) {
#ifdef _WIN32
        // A descriptor in text mode writes "\n" as CR LF, the platform's
        // line end.
        const int written = _write(fd, text.data(), static_cast<unsigned>(text.size()));
#else
        const ssize_t written = write(fd, text.data(), text.size());
#endif
        if (written >= 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR && !waited_until_ready(fd, direction::out)) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

// In the Windows C runtime's text mode, a lone CR waits for the byte after
// it (to see whether it is CR LF) and byte 0x1A ends the input. Pipes and
// files are read in binary mode instead, so that the game's own line ends
// are the only ones there are, as elsewhere. A console keeps text mode:
// there Ctrl-Z then Enter is how Windows users end input. Elsewhere the
// interrupt keys must end the game even where the system spares it them.
console standard_console() {
#ifdef _WIN32
    if (!is_terminal(stdin)) {
        _setmode(descriptor(stdin), _O_BINARY);
    }
#else
    end_by_interrupts_as_first_process();
#endif
    return {};
}

// Lines are kept until the next prompt, so that a round reaches the
// system in one write.
void write_line(console& con, std::string_view text) {
    con.unwritten += text;
    con.unwritten += '\n';
}

std::optional<game_end> flush_output(console& con) {
    const int error = write_all(descriptor(con.out), con.unwritten);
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
    // Typed at a terminal and ended by the end-of-file key, it left the
    // cursor after the echoed answer, where no Enter moved it on: the next
    // line starts a line of its own. A Windows console echoes the Enter
    // that follows Ctrl-Z.
#ifndef _WIN32
    if (is_terminal(con.in) && is_terminal(con.out)) {
        con.unwritten += '\n';
    }
#endif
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
