// SPDX-License-Identifier: MIT
// End-to-end tests: the built executable, driven through pipes (and a
// pseudo-terminal) the way a script or a player would drive it. They state
// the documented exit statuses and messages as the manual gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "round.h"
#include "test_support.h"

namespace {

// A sanitized game is slower, and its shadow memory needs terabytes of
// address space: it cannot start under a small address-space limit.
constexpr bool game_is_sanitized = TOLVANE_EXE_SANITIZED != 0;

// The game running as a child process, with pipes to its standard streams.
struct game_process {
    pid_t pid = -1;
    int in = -1;   // the game's standard input
    int out = -1;  // the game's standard output
    int err = -1;  // the game's standard error
};

// How to start the game, where a test needs it other than plain pipes.
struct game_options {
    std::vector<std::string> args;
    const char* stdin_path = nullptr;   // opened as standard input instead of the pipe
    const char* stdout_path = nullptr;  // opened as standard output instead of the pipe
    bool nonblocking_input = false;     // the input pipe handed over with O_NONBLOCK
    bool sigpipe_ignored = false;       // a closed output fails a write instead of killing
    rlim_t address_space = RLIM_INFINITY;
};

game_process start_game(const game_options& options = {}) {
    int in[2];
    int out[2];
    int err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    std::signal(SIGPIPE, SIG_IGN);  // a game that quits early fails a write, not the tests
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
        dup2(options.stdin_path != nullptr ? open(options.stdin_path, O_RDONLY) : in[0], 0);
        dup2(options.stdout_path != nullptr ? open(options.stdout_path, O_WRONLY) : out[1], 1);
        dup2(err[1], 2);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        if (options.nonblocking_input) {
            fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        }
        const rlimit limit{options.address_space, options.address_space};
        setrlimit(RLIMIT_AS, &limit);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TOLVANE_EXE));
        for (const std::string& arg : options.args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(TOLVANE_EXE, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    return {pid, in[1], out[0], err[0]};
}

void send(game_process& game, std::string_view bytes) {
    ASSERT_EQ(write(game.in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void close_input(game_process& game) {
    close(game.in);
    game.in = -1;
}

// Reads from fd until the text read so far ends with marker, or until the
// stream ends or five seconds pass without it. A game that waits for more
// input than it should shows up here as a timeout.
std::string read_until(int fd, std::string_view marker) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (marker.empty() || !text.ends_with(marker)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            ADD_FAILURE() << "timed out waiting for " << testing::PrintToString(marker) << " after "
                          << testing::PrintToString(text);
            break;
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, marker.empty() ? sizeof buffer : 1);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string read_to_end(int fd) {
    return read_until(fd, "");
}

// Closes the game's input, waits for it to end, closes the rest, and
// returns the exit status, or 128 + the signal that ended it, as a shell
// shows it. usage, when given, gets the resources the game used.
int finish(game_process& game, rusage* usage = nullptr) {
    if (game.in >= 0) {
        close(game.in);
        game.in = -1;
    }
    int status = 0;
    rusage ignored{};
    wait4(game.pid, &status, 0, usage != nullptr ? usage : &ignored);
    for (int* fd : {&game.out, &game.err}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The reversed word the last round showed, read off its output.
std::string shown_word(const std::string& output) {
    const std::string label = "The tolvane word is: ";
    const std::size_t start = output.rfind(label) + label.size();
    return output.substr(start, output.find('\n', start) - start);
}

std::string reversed(const std::string& text) {
    return {text.rbegin(), text.rend()};
}

// The peak resident memory of a running process, in KiB.
long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    ADD_FAILURE() << "no VmHWM for process " << pid;
    return 0;
}

const std::string answer_prompt = "The word is: ";
const std::string wrong_verdict =
    "--------------------\nWrong word!\nYou lost!\n" + std::string(question);

// Answers the first round with one line of size bytes, sent a megabyte at
// a time, and expects it judged a wrong word.
void answer_with_long_line(game_process& game, std::size_t size) {
    read_until(game.out, answer_prompt);
    const std::string chunk(std::size_t{1} << 20, 'x');
    for (std::size_t left = size; left > 0;) {
        const std::size_t part = std::min(left, chunk.size());
        send(game, std::string_view(chunk).substr(0, part));
        left -= part;
    }
    send(game, "\n");
    EXPECT_EQ(read_until(game.out, question), wrong_verdict) << size << " bytes";
}

TEST(EndToEnd, PlaysAWholeGameWithExactBytes) {
    game_process game = start_game();
    std::string out = read_until(game.out, answer_prompt);
    const std::string first = shown_word(out);
    send(game, reversed(first) + "\n");  // the right word
    out += read_until(game.out, question);
    send(game, "maybe\nYES\n");
    out += read_until(game.out, answer_prompt);
    const std::string second = shown_word(out);
    send(game, second + "\n");  // the word as shown is wrong
    out += read_until(game.out, question);
    send(game, "No\n");
    close_input(game);
    out += read_to_end(game.out);
    const std::string errors = read_to_end(game.err);
    EXPECT_EQ(finish(game), 0);

    const std::string expected =
        "Running application...\n" + round_text(first, won) + std::string(question) +
        std::string(invalid) + std::string(question) + "Running application again...\n" +
        round_text(second, wrong) + std::string(question) + "Exiting the application.\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(errors, "");
    EXPECT_NE(std::find(words.begin(), words.end(), reversed(first)), words.end());
}

// A script that ends its answer with a CR alone and waits gets its verdict
// at once; the LF it sends later completes that line end, not a new line.
TEST(EndToEnd, AnswersALoneCrAtOnceAndTakesALaterLfAsItsRest) {
    game_process game = start_game();
    read_until(game.out, answer_prompt);
    send(game, "x\r");
    EXPECT_EQ(read_until(game.out, question), wrong_verdict);
    send(game, "\nno\r");
    EXPECT_EQ(read_until(game.out, "\n"), "Exiting the application.\n");
    EXPECT_EQ(finish(game), 0);
}

TEST(EndToEnd, EndsQuietlyWhenInputEndsAtEitherPrompt) {
    for (const std::string& typed : {std::string(), std::string("x\n")}) {
        game_process game = start_game();
        send(game, typed);
        const std::string out = read_until(game.out, typed.empty() ? answer_prompt : question);
        close_input(game);
        EXPECT_EQ(read_to_end(game.out), "") << "after " << out;
        EXPECT_EQ(read_to_end(game.err), "\ntolvane-words: end of input\n");
        EXPECT_EQ(finish(game), 1);
    }
}

TEST(EndToEnd, FailsWithStatusTwoWhenInputCannotBeRead) {
    game_options options;
    options.stdin_path = "/";  // reading a directory fails
    game_process game = start_game(options);
    EXPECT_TRUE(read_to_end(game.out).ends_with(answer_prompt));
    EXPECT_EQ(read_to_end(game.err),
              "\ntolvane-words: cannot read standard input: Is a directory\n");
    EXPECT_EQ(finish(game), 2);
}

// Lost output fails the game wherever it is lost: at the first prompt on a
// full disk, or at the closing line after "no" on a pipe whose reader left
// (with SIGPIPE ignored, as some parents leave it).
TEST(EndToEnd, FailsWithStatusTwoWhenOutputIsLost) {
    struct output_case {
        const char* stdout_path;
        std::string message;
    };
    const std::vector<output_case> cases = {
        {"/dev/full", "tolvane-words: cannot write standard output: No space left on device\n"},
        {nullptr, "tolvane-words: cannot write standard output: Broken pipe\n"},
    };
    for (const output_case& c : cases) {
        game_options options;
        options.stdout_path = c.stdout_path;
        options.sigpipe_ignored = true;
        game_process game = start_game(options);
        if (c.stdout_path == nullptr) {
            read_until(game.out, answer_prompt);
            send(game, "x\n");
            read_until(game.out, question);
            close(game.out);
            game.out = -1;
            send(game, "no\n");  // the closing line is the first one lost
        }
        // On a full disk the first prompt is already lost: the game ends
        // there without reading, so nothing is sent that it might not read.
        close_input(game);
        EXPECT_EQ(read_to_end(game.err), c.message);
        EXPECT_EQ(finish(game), 2);
    }
}

TEST(EndToEnd, IgnoresItsArguments) {
    game_options options;
    options.args = {"--help", "-v", "no", "/nonexistent"};
    game_process game = start_game(options);
    send(game, "\nno\n");
    close_input(game);
    const std::string out = read_to_end(game.out);
    EXPECT_EQ(out, "Running application...\n" + round_text(shown_word(out), wrong) +
                       std::string(question) + "Exiting the application.\n");
    EXPECT_EQ(finish(game), 0);
}

// Starts the game on a new pseudo-terminal, as a player's shell would;
// all three of its standard streams are the terminal. The returned
// process's in and out are both the terminal's controlling side.
game_process start_game_on_terminal() {
    const int controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const std::string terminal = ptsname(controller);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int fd = open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
        close(controller);
        for (int stream = 0; stream < 3; ++stream) {
            dup2(fd, stream);
        }
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        execl(TOLVANE_EXE, TOLVANE_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    return {pid, controller, dup(controller), -1};
}

// At a terminal, the end-of-file key ends the game at the prompt, and the
// interrupt key ends it by the signal; neither writes a verdict.
TEST(EndToEnd, EndsAtATerminalOnEndOfFileAndOnInterrupt) {
    struct key_case {
        char key;
        int status;
        std::string rest;  // what the terminal shows after the prompt
    };
    const std::vector<key_case> cases = {
        {'\x04', 1, "\r\ntolvane-words: end of input\r\n"},
        {'\x03', 130, "^C"},  // killed by SIGINT, as a shell shows it
    };
    for (const key_case& c : cases) {
        game_process game = start_game_on_terminal();
        read_until(game.out, answer_prompt);
        send(game, std::string(1, c.key));
        EXPECT_EQ(read_until(game.out, c.rest), c.rest);
        EXPECT_EQ(finish(game), c.status) << "key " << int{c.key};
    }
}

// A parent may hand its pipe over non-blocking; the game then waits for the
// answer as it would on a blocking one, without spinning.
TEST(EndToEnd, WaitsWithoutSpinningOnNonBlockingInput) {
    game_options options;
    options.nonblocking_input = true;
    game_process game = start_game(options);
    read_until(game.out, answer_prompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    send(game, "x\n");
    EXPECT_EQ(read_until(game.out, question), wrong_verdict);
    send(game, "no\n");
    EXPECT_EQ(read_to_end(game.out), "Exiting the application.\n");
    rusage usage{};
    EXPECT_EQ(finish(game, &usage), 0);
    const double cpu_seconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    EXPECT_LT(cpu_seconds, 0.2) << "CPU spent over a wait of half a second";
}

// Each run seeds its own generator. Ten runs that all show the same first
// word would happen once in 148^9 with fresh seeds: this cannot flake.
TEST(EndToEnd, ShowsAnotherFirstWordFromRunToRun) {
    std::set<std::string> first_words;
    for (int run = 0; run < 10; ++run) {
        game_process game = start_game();
        first_words.insert(shown_word(read_until(game.out, answer_prompt)));
        EXPECT_EQ(finish(game), 1);
    }
    EXPECT_GE(first_words.size(), 2U);
}

// However long an answer is, the game keeps the same memory and still
// judges it, and the next line is the next answer.
TEST(EndToEnd, KeepsItsMemoryWhateverTheLengthOfAnAnswer) {
    const auto peak_after_answer = [](std::size_t answer_bytes) {
        game_process game = start_game();
        answer_with_long_line(game, answer_bytes);
        const long peak = peak_kib(game.pid);
        send(game, "no\n");
        EXPECT_EQ(read_to_end(game.out), "Exiting the application.\n");
        EXPECT_EQ(finish(game), 0);
        return peak;
    };
    // A sanitized game reads about ten times slower: 300 MiB would take it
    // past the 10-second limit and change the verdict. 30 MiB still shows a
    // line kept whole, and takes it about a second.
    const std::size_t huge_bytes = std::size_t{game_is_sanitized ? 30 : 300} << 20;
    const long normal = peak_after_answer(1);
    const long huge = peak_after_answer(huge_bytes);
    EXPECT_LE(huge - normal, 1024) << "peak KiB: " << normal << " after a 1-byte answer, " << huge
                                   << " after one of " << huge_bytes << " bytes";
}

TEST(EndToEnd, JudgesALongAnswerUnderASmallAddressSpace) {
    if (game_is_sanitized) {
        GTEST_SKIP() << "a sanitized game cannot start under an address-space limit";
    }
    game_options options;
    options.address_space = rlim_t{16} << 20;
    game_process game = start_game(options);
    answer_with_long_line(game, std::size_t{100} << 20);
    send(game, "no\n");
    EXPECT_EQ(read_to_end(game.out), "Exiting the application.\n");
    EXPECT_EQ(read_to_end(game.err), "");
    EXPECT_EQ(finish(game), 0);
}

}  // namespace
