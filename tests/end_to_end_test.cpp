// End-to-end tests: the built executable, driven through pipes the way a
// script or a player would drive it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_loop.h"
#include "test_support.h"

namespace {

// The game running as a child process, with pipes to its standard streams.
struct game_process {
    pid_t pid = -1;
    int in = -1;   // the game's standard input
    int out = -1;  // the game's standard output
    int err = -1;  // the game's standard error
};

// Starts the game with the given arguments; stdout_path, when set, is
// opened as its standard output instead of a pipe.
game_process start_game(const std::vector<std::string>& args = {},
                        const char* stdout_path = nullptr) {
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
        std::signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0);
        if (stdout_path != nullptr) {
            dup2(open(stdout_path, O_WRONLY), 1);
        } else {
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(TOLVANE_EXE));
        for (const std::string& arg : args) {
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
// returns the exit status, or 128 + the signal that ended it.
int finish(game_process& game) {
    if (game.in >= 0) {
        close(game.in);
        game.in = -1;
    }
    int status = 0;
    waitpid(game.pid, &status, 0);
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

const std::string answer_prompt = "The word is: ";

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
    EXPECT_EQ(read_until(game.out, question),
              "--------------------\nWrong word!\nYou lost!\n" + std::string(question));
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
        EXPECT_EQ(finish(game), exit_input_ended);
    }
}

TEST(EndToEnd, FailsWhenItsOutputCannotBeWritten) {
    game_process game = start_game({}, "/dev/full");
    send(game, "x\nno\n");
    close_input(game);
    EXPECT_EQ(read_to_end(game.err), "tolvane-words: cannot write standard output\n");
    EXPECT_EQ(finish(game), exit_io_failed);
}

TEST(EndToEnd, IgnoresItsArguments) {
    game_process game = start_game({"--help", "-v", "no", "/nonexistent"});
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
        {'\x04', exit_input_ended, "\r\ntolvane-words: end of input\r\n"},
        {'\x03', 128 + SIGINT, "^C"},
    };
    for (const key_case& c : cases) {
        game_process game = start_game_on_terminal();
        read_until(game.out, answer_prompt);
        send(game, std::string(1, c.key));
        EXPECT_EQ(read_until(game.out, c.rest), c.rest);
        EXPECT_EQ(finish(game), c.status) << "key " << int{c.key};
    }
}

}  // namespace
