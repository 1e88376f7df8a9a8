// SPDX-License-Identifier: MIT
// Tests of the console's waits on streams, blocking or handed over
// non-blocking, on POSIX systems: a wait that fails ends the game, one cut
// short by a signal goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "console.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// A pipe whose reading end is non-blocking, as a parent may hand it over,
// or blocking, as most do.
struct input_pipe {
    std::FILE* reader = nullptr;
    std::FILE* writer = nullptr;

    explicit input_pipe(bool nonblocking) {
        std::tie(reader, writer) = open_pipe();
        if (reader != nullptr && nonblocking) {
            fcntl(fileno(reader), F_SETFL, fcntl(fileno(reader), F_GETFL) | O_NONBLOCK);
        }
    }
    ~input_pipe() {
        for (std::FILE* end : {reader, writer}) {
            if (end != nullptr) {
                std::fclose(end);
            }
        }
    }
    input_pipe(const input_pipe&) = delete;
    input_pipe& operator=(const input_pipe&) = delete;
};

// While it lives, this process may hold no descriptors at all. Those open
// stay usable, but poll, which may watch no more than the limit, fails
// with EINVAL.
struct no_descriptors_allowed {
    rlimit saved{};
    no_descriptors_allowed() {
        getrlimit(RLIMIT_NOFILE, &saved);
        const rlimit none{0, saved.rlim_max};
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~no_descriptors_allowed() { setrlimit(RLIMIT_NOFILE, &saved); }
    no_descriptors_allowed(const no_descriptors_allowed&) = delete;
    no_descriptors_allowed& operator=(const no_descriptors_allowed&) = delete;
};

bool poll_fails_under_no_descriptors() {
    input_pipe pipe(true);
    pollfd ready{fileno(pipe.reader), POLLIN, 0};
    const no_descriptors_allowed limit;
    return poll(&ready, 1, 0) < 0 && errno == EINVAL;
}

// When the wait itself fails, the game ends with the system's reason, where
// retrying would spin for ever: on input, and on output that is full.
TEST(ConsoleWait, EndsTheGameWhenTheWaitFails) {
    if (!poll_fails_under_no_descriptors()) {
        GTEST_SKIP() << "poll here does not fail past RLIMIT_NOFILE";
    }
    {
        input_pipe input(true);
        fake_console fake("");
        fake.use_input(input.reader);
        input.reader = nullptr;
        const no_descriptors_allowed limit;
        const reply got = prompt_line(fake.con, "? ");
        ASSERT_TRUE(std::holds_alternative<game_end>(got));
        EXPECT_EQ(std::get<game_end>(got).cause, end_cause::read_failed);
        EXPECT_EQ(std::get<game_end>(got).error, EINVAL);
    }
    {
        auto [reader, writer] = open_pipe();
        ASSERT_NE(writer, nullptr);
        const int fd = fileno(writer);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        fake_console fake("");
        fake.use_output(writer);
        write_line(fake.con, "lost");
        std::optional<game_end> end;
        {
            const no_descriptors_allowed limit;
            end = flush_output(fake.con);
        }
        std::fclose(reader);
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->cause, end_cause::write_failed);
        EXPECT_EQ(end->error, EINVAL);
    }
}

// The handler of the signal below says on this pipe that it ran.
int handled_pipe[2] = {-1, -1};
extern "C" void note_signal(int /*signal*/) {
    const char ran = 1;
    (void)!write(handled_pipe[1], &ran, 1);
}

// Whether the process is asleep, as it is only while it waits in poll.
bool asleep(pid_t process) {
    const std::string path = "/proc/" + std::to_string(process) + "/stat";
    std::FILE* stat = std::fopen(path.c_str(), "r");
    if (stat == nullptr) {
        return false;
    }
    const std::string text = contents(stat);
    std::fclose(stat);
    const std::size_t after_name = text.rfind(')');
    return after_name != std::string::npos && text.compare(after_name, 4, ") S ") == 0;
}

// A signal handled while the game waits for input (a terminal resized, a
// timer of a library) cuts the wait short, in poll on a non-blocking
// stream or in the read itself on a blocking one; the game waits again.
// Another process sends the signal once this one sleeps in the wait, and
// the answer only after the handler ran: an answer already there would
// end the wait by itself.
TEST(ConsoleWait, WaitsAgainAfterASignal) {
    if (std::FILE* own = std::fopen("/proc/self/stat", "r"); own != nullptr) {
        std::fclose(own);
    } else {
        GTEST_SKIP() << "no /proc/self/stat here, which shows a process asleep in its wait";
    }
    for (const bool nonblocking : {true, false}) {
        SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
        ASSERT_EQ(pipe(handled_pipe), 0);
        struct sigaction action {};
        action.sa_handler = note_signal;  // no SA_RESTART: the wait fails with EINTR
        struct sigaction saved {};
        ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
        input_pipe input(nonblocking);
        fake_console fake("");
        fake.use_input(input.reader);
        input.reader = nullptr;

        const pid_t waiter = getpid();
        const pid_t interrupter = fork();
        ASSERT_GE(interrupter, 0) << "no process to send the signal";
        if (interrupter == 0) {
            int tries = 0;
            for (; tries < 30'000 && !asleep(waiter); ++tries) {
                usleep(1000);
            }
            kill(waiter, SIGUSR1);
            char ran = 0;
            (void)!read(handled_pipe[0], &ran, 1);
            (void)!write(fileno(input.writer), "answer\n", 7);
            _exit(tries < 30'000 ? 0 : 1);  // 1: never seen asleep, the signal sent anyway
        }
        const reply got = prompt_line(fake.con, "? ");
        int status = 0;
        waitpid(interrupter, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the game was not seen asleep in its wait within 30 s: the signal may have come "
               "before it";
        sigaction(SIGUSR1, &saved, nullptr);
        for (int& end : handled_pipe) {
            close(end);
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(got))
            << "ended with errno " << std::get<game_end>(got).error;
        EXPECT_EQ(std::get<std::string>(got), "answer");
    }
}

}  // namespace
