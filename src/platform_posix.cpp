// SPDX-License-Identifier: MIT
// The platform's primitives on POSIX systems (Linux, the BSDs, macOS):
// reads and writes that wait on streams handed over non-blocking, and the
// signals of a process that is the first of its namespace.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform.h"

namespace {

enum class direction { in, out };

// A stream handed over non-blocking (by a parent that set it on its pipe,
// or a terminal left so by a program that crashed) fails a read or a write
// with EAGAIN until it is ready. Waiting in poll is what a blocking stream
// would have done, with no CPU spent. A wait cut short by a signal that
// did not end the game (one a library handles, or one an emulator such as
// qemu takes for an ignored one), in poll or in the read or write itself,
// is waited again; one that fails ends the game rather than spin.
bool waited_until_ready(int fd, direction way) {
    if (errno == EINTR) {
        return true;
    }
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
}

// Reads again after a read that failed, for as long as the failure was a
// wait that ended. Kept out of line: inlined, its frame (the wait's stack
// guard and registers) would be built for every byte read.
[[gnu::noinline]] int next_byte_after_wait(std::FILE* in) {
    int c = EOF;
    while (c == EOF && std::ferror(in) != 0 && waited_until_ready(fileno(in), direction::in)) {
        std::clearerr(in);
        c = std::getc(in);
    }
    return c;
}

// The status a shell reports for a process killed by a signal: 128 plus
// the signal's number.
constexpr int killed_by_signal_status = 128;

extern "C" void end_as_by_signal(int signal) {
    _exit(killed_by_signal_status + signal);
}

}  // namespace

// The first process of a namespace (a container started without an init,
// or "unshare --pid --fork") is spared every signal left at its default
// action, so Ctrl-C and a stop request would be dropped and the game would
// wait on. There, and only there, those signals end the game as they end
// it anywhere else; one that the parent set to be ignored stays ignored.
void set_up_process() {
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

// Every byte comes this way: the waits are out of its path.
int next_byte(std::FILE* in) {
    const int c = std::getc(in);
    if (c != EOF || std::ferror(in) == 0) [[likely]] {
        return c;
    }
    return next_byte_after_wait(in);
}

// Straight to the descriptor: the C library's buffer drops what it has
// not written when a write is refused with EAGAIN, where this waits and
// writes the rest.
int write_all(std::FILE* out, std::string_view text) {
    const int fd = fileno(out);
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written >= 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (!waited_until_ready(fd, direction::out)) {
            return errno;
        }
    }
    return 0;
}

bool is_terminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

// A terminal sends a line at the end-of-file key without echoing anything
// for the key, so the cursor stays after the answer.
bool unended_line_leaves_cursor(std::FILE* in, std::FILE* out) {
    return is_terminal(in) && is_terminal(out);
}

// The text shows the word: nothing more to tell.
void answer_asked(std::string_view /*shown_word*/) {}
