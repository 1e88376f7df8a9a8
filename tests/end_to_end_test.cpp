// SPDX-License-Identifier: MIT
// End-to-end tests: the built executable, driven through pipes and a
// pseudo-terminal the way a script or a player would drive it, and held to
// the scripted game's transcript and to the statuses and messages that the
// manual documents. A cross-built game runs under its emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "round.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// A sanitized game cannot start under an address-space limit: its shadow
// memory needs terabytes of it.
constexpr bool game_is_sanitized = TOLVANE_EXE_SANITIZED != 0;

// What the game does between two reads takes milliseconds anywhere, even
// emulated or sanitized; only a game that hangs or spins takes this long.
constexpr auto hang_limit = 30s;

std::string file_text(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return "";
    }
    std::string text = contents(file);
    std::fclose(file);
    return text;
}

// The scripted game: its answers, and what the game writes for them, with
// "{shown}" for each reversed word.
std::string answers() {
    return file_text(TOLVANE_FIXTURES "/answers.txt");
}
std::string transcript() {
    return file_text(TOLVANE_FIXTURES "/transcript.txt");
}

const std::string answer_prompt = "The word is: ";

// Pieces of the transcript. Its first round is answered wrong, in time:
// what the game writes up to the answer prompt, then the verdict and the
// question. Its last question is answered "no": the closing line.
std::string first_prompt() {
    const std::string text = transcript();
    return text.substr(0, text.find(answer_prompt) + answer_prompt.size());
}
std::string first_verdict() {
    const std::string text = transcript();
    const std::size_t start = text.find(answer_prompt) + answer_prompt.size();
    return text.substr(start, text.find(question) + question.size() - start);
}
std::string closing() {
    const std::string text = transcript();
    return text.substr(text.rfind(question) + question.size());
}

std::string reversed(const std::string& text) {
    return {text.rbegin(), text.rend()};
}

// The reversed word the last round showed, read off its output.
std::string shown_word(const std::string& output) {
    return shown_words(output).back();
}

// The output with each reversed word shown put as "{shown}", as the
// transcript has it; each must be a word of the table, backwards.
std::string with_shown_marked(std::string output) {
    for (std::size_t at = output.find(shown_label); at != std::string::npos;
         at = output.find(shown_label, at + 1)) {
        const std::size_t start = at + shown_label.size();
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string shown = output.substr(start, end - start);
        EXPECT_NE(std::find(words.begin(), words.end(), reversed(shown)), words.end())
            << "shown: " << shown;
        output.replace(start, end - start, "{shown}");
    }
    return output;
}

// What follows the answer prompt: the closing separator, the verdict and
// the question.
std::string verdict_and_question(std::string_view verdict) {
    return "--------------------\n" + std::string(verdict) + "\n" + std::string(question);
}

// The verdict on a wrong answer and the question after it. A very long
// answer may take more than 10 s to send on a slow machine; either
// verdict on a wrong word is then right.
bool is_wrong_verdict_and_question(const std::string& text) {
    return text == first_verdict() || text == verdict_and_question(wrong_late);
}

struct terminal {
    int controller = -1;
    std::string path;    // the side the game opens
    std::string reason;  // why there is none
};

// A new pseudo-terminal, where the system has them and lets this user open
// both its sides (a user namespace may see the terminals of its parent,
// owned by no user of its own).
terminal open_terminal() {
    const int controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        const std::string reason = std::strerror(errno);
        if (controller >= 0) {
            close(controller);
        }
        return {-1, "", "no pseudo-terminal can be opened here: " + reason};
    }
    const std::string path = ptsname(controller);
    if (access(path.c_str(), R_OK | W_OK) != 0) {
        const std::string reason = std::strerror(errno);
        close(controller);
        return {-1, "",
                "the terminal side of a new pseudo-terminal cannot be opened here: " + reason};
    }
    return {controller, path, ""};
}

// The game running as a child process, with its ends of the game's
// standard streams: pipes, or the terminal's controlling side.
struct game_process {
    pid_t pid = -1;       // the child this test waits for
    pid_t game_pid = -1;  // the game itself, to signal
    int in = -1;
    int out = -1;
    int err = -1;
    std::string why_not_started;  // set when the game could not be started as asked
};

// Which of the game's streams are the terminal.
enum class on_terminal { none, errors, all };

// How to start the game, where a test needs it other than plain pipes.
struct game_options {
    std::vector<std::string> args;
    const char* stdin_path = nullptr;   // opened as standard input instead of the pipe
    const char* stdout_path = nullptr;  // opened as standard output instead of the pipe
    terminal term;                      // used as on_terminal says
    on_terminal streams_on_terminal = on_terminal::none;
    bool nonblocking_input = false;   // the input pipe handed over with O_NONBLOCK
    bool nonblocking_output = false;  // the output pipe handed over with O_NONBLOCK
    bool sigpipe_ignored = false;     // a closed output fails a write instead of killing
    bool first_process = false;       // the first process of a new process namespace
    int ignored_signal = 0;           // a signal the parent set to be ignored, or 0
    rlim_t address_space = RLIM_INFINITY;
};

// Runs in the child: the game's streams as the options say, then the game,
// through the emulator when it is cross-built.
[[noreturn]] void become_game(const game_options& options, const int (&in)[2], const int (&out)[2],
                              const int (&err)[2]) {
    std::signal(SIGPIPE, options.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    if (options.ignored_signal != 0) {
        std::signal(options.ignored_signal, SIG_IGN);
    }
    dup2(options.stdin_path != nullptr ? open(options.stdin_path, O_RDONLY) : in[0], 0);
    dup2(options.stdout_path != nullptr ? open(options.stdout_path, O_WRONLY) : out[1], 1);
    dup2(err[1], 2);
    if (options.streams_on_terminal != on_terminal::none) {
        setsid();
        const int fd = open(options.term.path.c_str(), O_RDWR);  // the controlling terminal
        const bool all = options.streams_on_terminal == on_terminal::all;
        for (int stream = all ? 0 : 2; stream < 3; ++stream) {
            dup2(fd, stream);
        }
        close(fd);
        close(options.term.controller);
    }
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        close(fd);
    }
    for (const auto& [stream, nonblocking] :
         {std::pair{0, options.nonblocking_input}, std::pair{1, options.nonblocking_output}}) {
        if (nonblocking) {
            fcntl(stream, F_SETFL, fcntl(stream, F_GETFL) | O_NONBLOCK);
        }
    }
    const rlimit limit{options.address_space, options.address_space};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<std::string> command = {TOLVANE_EMULATOR, TOLVANE_EXE};
    command.erase(std::remove(command.begin(), command.end(), ""), command.end());
    command.insert(command.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Runs in the child, for a game that is to be the first process of a new
// process namespace, as in a container started without an init: makes the
// namespace (in a user namespace of its own where that takes one), starts
// the game in it, reports the game's process id, or minus the errno that
// kept the namespace from being made, and ends as the game ends.
[[noreturn]] void become_first_process_parent(const game_options& options, const int (&in)[2],
                                              const int (&out)[2], const int (&err)[2],
                                              int report) {
    if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
        const int failed = -errno;
        (void)!write(report, &failed, sizeof failed);
        _exit(127);
    }
    const pid_t game = fork();
    if (game == 0) {
        close(report);
        become_game(options, in, out, err);
    }
    (void)!write(report, &game, sizeof game);
    for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1], report}) {
        close(fd);
    }
    int status = 0;
    waitpid(game, &status, 0);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

game_process start_game(const game_options& options = {}) {
    int in[2];
    int out[2];
    int err[2];
    int report[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0 || pipe(report) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    std::signal(SIGPIPE, SIG_IGN);  // a game that quits early fails a write, not the tests
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (options.first_process) {
            become_first_process_parent(options, in, out, err, report[1]);
        }
        close(report[1]);
        become_game(options, in, out, err);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(report[1]);
    game_process game{pid, pid, in[1], out[0], err[0], ""};
    if (options.first_process) {
        pid_t reported = 0;
        if (read(report[0], &reported, sizeof reported) != sizeof reported) {
            reported = -EIO;
        }
        if (reported > 0) {
            game.game_pid = reported;
        } else {
            game.why_not_started = "no process namespace can be made here: ";
            game.why_not_started += std::strerror(-reported);
        }
    }
    close(report[0]);
    const int controller = options.term.controller;
    if (options.streams_on_terminal == on_terminal::all) {
        close(game.in);
        close(game.out);
        game.in = controller;
        game.out = dup(controller);
    } else if (options.streams_on_terminal == on_terminal::errors) {
        close(game.err);
        game.err = controller;
    }
    return game;
}

// Options that start the game with the given streams on a new terminal;
// where none can be opened, term says why.
game_options on_new_terminal(on_terminal streams) {
    game_options options;
    options.term = open_terminal();
    options.streams_on_terminal = streams;
    return options;
}

void send(game_process& game, std::string_view bytes) {
    ASSERT_EQ(write(game.in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void close_input(game_process& game) {
    if (game.in >= 0) {
        close(game.in);
        game.in = -1;
    }
}

// Reads from fd until the text read so far ends with marker, or until the
// stream ends. A game that waits for more input than it should shows up
// here as a failure when the hang limit passes.
std::string read_until(int fd, std::string_view marker) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + hang_limit;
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
            break;  // the end, or EIO from a terminal that the game has left
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string read_to_end(int fd) {
    return read_until(fd, "");
}

// How a process ended, in words that a failed comparison shows plainly.
std::string exited(int status) {
    return "exit status " + std::to_string(status);
}
std::string killed_by(int signal) {
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// Closes the game's input, waits for it to end (killing it once the hang
// limit has passed), closes the rest, and says how it ended. usage, when
// given, gets the resources that the game used.
std::string finish(game_process& game, rusage* usage = nullptr) {
    close_input(game);
    int status = 0;
    rusage used{};
    const auto deadline = std::chrono::steady_clock::now() + hang_limit;
    pid_t ended = 0;
    while ((ended = wait4(game.pid, &status, WNOHANG, &used)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    std::string how;
    if (ended == 0) {
        kill(game.pid, SIGKILL);
        wait4(game.pid, &status, 0, &used);
        how = "still running after the hang limit";
    } else {
        how = WIFEXITED(status) ? exited(WEXITSTATUS(status)) : killed_by(WTERMSIG(status));
    }
    for (int* fd : {&game.out, &game.err}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    if (usage != nullptr) {
        *usage = used;
    }
    return how;
}

std::chrono::duration<double> cpu_time(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

// Whether this system holds a process to RLIMIT_AS. qemu-user, for one,
// ignores it: a child here allocates past the limit to find out.
bool address_space_limits_hold() {
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{rlim_t{16} << 20, rlim_t{16} << 20};
        setrlimit(RLIMIT_AS, &limit);
        std::vector<char> too_much;
        try {
            too_much.resize(std::size_t{64} << 20);
        } catch (...) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    const std::string verdict = read_until(game.out, question);
    EXPECT_TRUE(is_wrong_verdict_and_question(verdict)) << size << " bytes: " << verdict;
}

TEST(EndToEnd, PlaysTheScriptedGameExactly) {
    game_process game = start_game();
    send(game, answers());
    close_input(game);
    const std::string out = read_to_end(game.out);
    EXPECT_EQ(with_shown_marked(out), transcript());
    EXPECT_EQ(read_to_end(game.err), "");
    EXPECT_EQ(finish(game), exited(0));
}

// The text of a game as a terminal shows it, with each word shown put as
// "{shown}" and each answer that is that word the right way round as
// "{right}": the words are the draw's, different from game to game.
std::string with_words_marked(const std::string& screen) {
    std::string marked;
    std::string right;
    std::size_t start = 0;
    while (start < screen.size()) {
        const std::size_t end = std::min(screen.find('\n', start), screen.size());
        std::string line = screen.substr(start, end - start);
        if (line.starts_with(shown_label)) {
            right = reversed(line.substr(shown_label.size()));
            line = std::string(shown_label) + "{shown}";
        } else if (line == answer_prompt + right) {
            line = answer_prompt + "{right}";
        }
        marked += line + screen.substr(end, 1);
        start = end + 1;
    }
    return marked;
}

// The sample game that the README shows, played with the answers it shows:
// the same text, but for the word drawn, answered right where the README
// answers it right. It is the README's first block of text.
TEST(EndToEnd, PlaysTheReadmesSampleGame) {
    const std::string readme = file_text(TOLVANE_README);
    constexpr std::string_view opening = "```text\n";
    const std::size_t block = readme.find(opening) + opening.size();
    const std::string sample = readme.substr(block, readme.find("```", block) - block);
    ASSERT_NE(sample.find(answer_prompt), std::string::npos) << "no sample game in the README";

    game_process game = start_game();
    std::string screen;
    std::size_t at = 0;  // where the sample's next prompt is looked for
    for (;;) {
        const std::size_t word = sample.find(answer_prompt, at);
        const std::size_t again = sample.find(question, at);
        const std::size_t prompt = std::min(word, again);
        if (prompt == std::string::npos) {
            break;
        }
        const std::string_view marker = prompt == word ? answer_prompt : question;
        const std::size_t typed = prompt + marker.size();
        const std::size_t line_end = sample.find('\n', typed);
        std::string answer = sample.substr(typed, line_end - typed);
        screen += read_until(game.out, marker);
        if (prompt == word && answer == reversed(shown_word(sample.substr(0, prompt)))) {
            answer = reversed(shown_word(screen));
        }
        send(game, answer + "\n");
        screen += answer + "\n";
        at = line_end;
    }
    close_input(game);
    screen += read_to_end(game.out);
    EXPECT_EQ(with_words_marked(screen), with_words_marked(sample));
    EXPECT_EQ(finish(game), exited(0));
}

// A script that ends its answer with a CR alone and waits gets its verdict
// at once; the LF it sends later completes that line end, not a new line.
TEST(EndToEnd, AnswersALoneCrAtOnceAndTakesALaterLfAsItsRest) {
    game_process game = start_game();
    read_until(game.out, answer_prompt);
    send(game, "x\r");
    EXPECT_EQ(read_until(game.out, question), first_verdict());
    send(game, "\nno\r");
    EXPECT_EQ(read_to_end(game.out), closing());
    EXPECT_EQ(finish(game), exited(0));
}

// The one test that waits out the real limit: the game never cuts the
// player off, and judges a late answer when it comes. Its suite has a name
// of its own, so that the presets (CMakePresets.json) leave it out: it runs
// wherever the README's test command or the Debian package's build runs
// the tests.
TEST(RealTime, JudgesAnAnswerThatComesAfterTheLimit) {
    game_process game = start_game();
    const std::string word = reversed(shown_word(read_until(game.out, answer_prompt)));
    std::this_thread::sleep_for(10s + 500ms);  // the documented limit, from after the clock started
    send(game, word + "\n");
    EXPECT_EQ(read_until(game.out, question), verdict_and_question(late));
    send(game, "no\n");
    EXPECT_EQ(read_to_end(game.out), closing());
    EXPECT_EQ(finish(game), exited(0));
}

// The manual's entry under EXIT STATUS for a status, up to the next one.
std::string manual_entry(const std::string& status) {
    const std::string manual = file_text(TOLVANE_MANUAL);
    const std::size_t at = manual.find(".TP\n.B " + status + "\n", manual.find(".SH EXIT STATUS"));
    if (at == std::string::npos) {
        return "";
    }
    return manual.substr(
        at, std::min(manual.find("\n.TP\n", at + 1), manual.find("\n.PP\n", at + 1)) - at);
}

int signal_named(const std::string& name) {
    const std::vector<std::pair<std::string, int>> signals = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    const auto found = std::find_if(signals.begin(), signals.end(),
                                    [&](const auto& signal) { return signal.first == name; });
    return found == signals.end() ? 0 : found->second;
}

// The manual, its lines joined, as its sentences read.
std::string manual_text() {
    std::string manual = file_text(TOLVANE_MANUAL);
    std::replace(manual.begin(), manual.end(), '\n', ' ');
    return manual;
}

// Every way a game ends on pipes and files, as the manual's EXIT STATUS
// gives it: the status, and the message on standard error, which the
// manual lists under that status, followed by the system's reason. When
// input ends or fails, the prompt is the last thing written. Lost output
// fails the game wherever it is lost: at the first prompt on a full disk,
// or at the closing line after "no" on a pipe whose reader left, with
// SIGPIPE ignored as some parents leave it; with SIGPIPE at its default, as
// a shell leaves it, the signal ends the game like any filter, with nothing
// on standard error.
TEST(EndToEnd, EndsAsTheManualSays) {
    struct ending_case {
        const char* what;
        const char* status;   // the manual's entry; nullptr: killed by SIGPIPE
        const char* message;  // on standard error, as the manual lists it
        int reason;           // the system's error that follows it, or 0
        game_options options;
        std::function<std::string(game_process&)> play;  // gives what it read of the output
        std::string out;                                 // with the words shown marked
    };
    const auto input_ends_after = [](std::string typed) {
        return [typed](game_process& game) {
            send(game, typed);
            close_input(game);
            return with_shown_marked(read_to_end(game.out));
        };
    };
    const auto reader_leaves = [](std::string before, std::string after) {
        return [before, after](game_process& game) {
            std::string out = read_until(game.out, answer_prompt);
            if (!before.empty()) {
                send(game, before);
                out += read_until(game.out, question);
            }
            close(game.out);
            game.out = -1;
            send(game, after);
            return with_shown_marked(out);
        };
    };
    game_options unreadable;
    unreadable.stdin_path = "/";  // reading a directory fails
    game_options full_disk;
    full_disk.stdout_path = "/dev/full";
    game_options sigpipe_ignored;
    sigpipe_ignored.sigpipe_ignored = true;
    const char* const input_ended = "tolvane-words: end of input";
    const char* const unreadable_input = "tolvane-words: cannot read standard input:";
    const char* const unwritable = "tolvane-words: cannot write standard output:";
    const std::vector<ending_case> cases = {
        {"end of input at the answer prompt",
         "1",
         input_ended,
         0,
         {},
         input_ends_after(""),
         first_prompt()},
        {"end of input at the question",
         "1",
         input_ended,
         0,
         {},
         input_ends_after("x\n"),
         first_prompt() + first_verdict()},
        {"standard input cannot be read", "2", unreadable_input, EISDIR, unreadable,
         input_ends_after(""), first_prompt()},
        // The first prompt is already lost: the game ends there without
        // reading, so nothing is sent that it might not read.
        {"standard output on a full disk", "2", unwritable, ENOSPC, full_disk, input_ends_after(""),
         ""},
        {"a closed pipe on standard output, SIGPIPE ignored", "2", unwritable, EPIPE,
         sigpipe_ignored, reader_leaves("x\n", "no\n"), first_prompt() + first_verdict()},
        {"a closed pipe on standard output, SIGPIPE at its default",
         nullptr,
         "",
         0,
         {},
         reader_leaves("", "x\n"),
         first_prompt()},
    };
    EXPECT_NE(manual_text().find("so does a closed pipe on standard output unless SIGPIPE is "
                                 "ignored; nothing is written to standard error"),
              std::string::npos)
        << "the manual does not say that SIGPIPE ends the game, silently";
    for (const ending_case& c : cases) {
        std::string err = c.message;
        if (!err.empty()) {
            err += c.reason == 0 ? "\n" : " " + std::string(std::strerror(c.reason)) + "\n";
        }
        const std::string ending =
            c.status == nullptr ? killed_by(SIGPIPE) : exited(std::atoi(c.status));
        game_process game = start_game(c.options);
        EXPECT_EQ(c.play(game), c.out) << c.what;
        close_input(game);
        EXPECT_EQ(read_to_end(game.err), err) << c.what;
        EXPECT_EQ(finish(game), ending) << c.what;
        if (c.status != nullptr) {
            EXPECT_NE(manual_entry(c.status).find(".B " + std::string(c.message) + "\n"),
                      std::string::npos)
                << "the manual does not list status " << c.status << " with " << c.message;
        }
    }
}

TEST(EndToEnd, IgnoresItsArguments) {
    game_options options;
    options.args = {"--help", "-v", "no", "/nonexistent"};
    game_process game = start_game(options);
    send(game, "x\nno\n");
    close_input(game);
    EXPECT_EQ(with_shown_marked(read_to_end(game.out)),
              first_prompt() + first_verdict() + closing());
    EXPECT_EQ(finish(game), exited(0));
}

// What a terminal shows for text the game writes: each line break as CR LF.
std::string on_screen(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += '\r';
        }
        shown += c;
    }
    return shown;
}

// The keys a player ends things with at a terminal. The end-of-file key on
// an empty line ends the game at the prompt, with the message on a line of
// its own; the interrupt key ends it by the signal, with nothing written but
// the terminal's own echo. An answer ended by the end-of-file key instead
// of Enter (the first press sends what was typed, the second ends input)
// leaves the cursor after its echo, where no line break was echoed: the
// game's next line starts on a line of its own, at either prompt.
TEST(EndToEnd, TakesATerminalsKeysAsAPlayerMeansThem) {
    struct key_case {
        std::string before;  // answered with Enter first
        std::string keys;    // then typed at the last prompt
        std::string shown;   // what follows that prompt
        std::string ending;
    };
    const std::vector<key_case> cases = {
        {"", "\x04", "\r\ntolvane-words: end of input\r\n", exited(1)},
        {"", "\x03", "^C", killed_by(SIGINT)},
        {"", "hav\x04\x04",
         "hav" + on_screen("\n" + first_verdict() + "\ntolvane-words: end of input\n"), exited(1)},
        {"x\r", "no\x04\x04", "no" + on_screen("\n" + closing()), exited(0)},
    };
    for (const key_case& c : cases) {
        const std::string why = "keys " + testing::PrintToString(c.keys);
        const game_options options = on_new_terminal(on_terminal::all);
        if (options.term.controller < 0) {
            GTEST_SKIP() << options.term.reason;
        }
        game_process game = start_game(options);
        read_until(game.out, answer_prompt);
        if (!c.before.empty()) {
            send(game, c.before);
            read_until(game.out, question);
        }
        send(game, c.keys);
        EXPECT_EQ(read_to_end(game.out), c.shown) << why;
        EXPECT_EQ(finish(game), c.ending) << why;
    }
}

// The interrupt, terminate and hang-up signals, as the manual gives them
// with the statuses a shell shows for them.
struct signal_case {
    const char* name;
    int status;
    bool first_process;
};
const std::vector<std::string> ending_signals = {"SIGINT", "SIGTERM", "SIGHUP"};
const std::vector<int> ending_statuses = {130, 143, 129};

std::vector<signal_case> signal_cases() {
    std::vector<signal_case> cases;
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        for (const bool first_process : {false, true}) {
            cases.push_back({ending_signals[i].c_str(), ending_statuses[i], first_process});
        }
    }
    return cases;
}
void PrintTo(const signal_case& c, std::ostream* out) {
    *out << c.name << (c.first_process ? " to the first process" : "");
}
std::string signal_case_name(const testing::TestParamInfo<signal_case>& info) {
    return std::string(info.param.name + 3) + (info.param.first_process ? "AsTheFirstProcess" : "");
}

TEST(EndToEnd, GivesTheStatusesOfSignalsAsTheManualDoes) {
    const auto listed = [](const auto& items) {
        std::ostringstream text;
        for (std::size_t i = 0; i < items.size(); ++i) {
            text << (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") << items[i];
        }
        return text.str();
    };
    EXPECT_NE(manual_text().find(listed(ending_signals) + " end the game with statuses " +
                                 listed(ending_statuses)),
              std::string::npos)
        << "the manual does not give " << listed(ending_signals) << " the statuses "
        << listed(ending_statuses);
}

// Each signal, for an ordinary process and for the first process of a
// process namespace: a row of its own, so that where no namespace can be
// made only those rows skip.
class EndsBySignal : public testing::TestWithParam<signal_case> {};

// The signal ends the game at once, with nothing on standard error. As the
// first process of a process namespace, as in a container started without
// an init, the system would drop it: there the game ends itself, with the
// status a shell shows for it.
TEST_P(EndsBySignal, AtOnce) {
    const signal_case c = GetParam();
    const int signal = signal_named(c.name);
    game_options options;
    options.first_process = c.first_process;
    game_process game = start_game(options);
    if (!game.why_not_started.empty()) {
        finish(game);
        GTEST_SKIP() << game.why_not_started;
    }
    read_until(game.out, answer_prompt);
    kill(game.game_pid, signal);
    close_input(game);  // a game the signal missed ends here, saying so
    EXPECT_EQ(read_to_end(game.err), "");
    EXPECT_EQ(finish(game), c.first_process ? exited(c.status) : killed_by(signal));
}

// A signal that the parent set to be ignored stays ignored, as the manual
// says, the first process of a namespace included: the game plays on, and
// ends only when its input does.
TEST_P(EndsBySignal, NotWhereTheParentIgnoredIt) {
    const signal_case c = GetParam();
    game_options options;
    options.first_process = c.first_process;
    options.ignored_signal = signal_named(c.name);
    game_process game = start_game(options);
    if (!game.why_not_started.empty()) {
        finish(game);
        GTEST_SKIP() << game.why_not_started;
    }
    read_until(game.out, answer_prompt);
    kill(game.game_pid, options.ignored_signal);
    send(game, "x\n");
    EXPECT_EQ(read_until(game.out, question), first_verdict());
    close_input(game);
    EXPECT_EQ(read_to_end(game.err), "tolvane-words: end of input\n");
    EXPECT_EQ(finish(game), exited(1));
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EndsBySignal, testing::ValuesIn(signal_cases()),
                         signal_case_name);

// Only a terminal that also shows the prompt needs the message to start a
// line of its own: with standard output on a pipe, it starts at once.
TEST(EndToEnd, StartsTheMessageAtOnceWhenOnlyErrorsGoToATerminal) {
    const game_options options = on_new_terminal(on_terminal::errors);
    if (options.term.controller < 0) {
        GTEST_SKIP() << options.term.reason;
    }
    game_process game = start_game(options);
    close_input(game);
    EXPECT_TRUE(read_to_end(game.out).ends_with(answer_prompt));
    EXPECT_EQ(read_until(game.err, "\n"), "tolvane-words: end of input\r\n");
    EXPECT_EQ(finish(game), exited(1));
}

// A parent may hand its pipe over non-blocking; the game then waits for
// input as it would on a blocking one, without spinning: for an answer, and
// for the end of input, which ends it at once.
TEST(EndToEnd, WaitsWithoutSpinningOnNonBlockingInput) {
    constexpr auto pause = 1000ms;
    for (const bool answer : {true, false}) {
        game_options options;
        options.nonblocking_input = true;
        game_process game = start_game(options);
        read_until(game.out, answer_prompt);
        std::this_thread::sleep_for(pause);
        rusage usage{};
        if (answer) {
            send(game, "x\nno\n");
            EXPECT_EQ(read_to_end(game.out), first_verdict() + closing());
            EXPECT_EQ(finish(game, &usage), exited(0));
        } else {
            close_input(game);
            EXPECT_EQ(read_to_end(game.err), "tolvane-words: end of input\n");
            EXPECT_EQ(finish(game, &usage), exited(1));
        }
        EXPECT_LT(cpu_time(usage), pause / 4) << (answer ? "with an answer" : "at the end");
    }
}

// A reader that takes its time with output handed over non-blocking gets
// every byte: the game waits for the pipe to drain, without spinning.
TEST(EndToEnd, WaitsForASlowReaderOnNonBlockingOutput) {
    constexpr int invalid_answers = 3000;  // several times what a pipe holds
    constexpr auto pause = 1000ms;
    game_options options;
    options.nonblocking_output = true;
    game_process game = start_game(options);
    std::string typed = "x\n";
    for (int i = 0; i < invalid_answers; ++i) {
        typed += "maybe\n";
    }
    send(game, typed + "no\n");
    close_input(game);
    std::this_thread::sleep_for(pause);
    const std::string out = read_to_end(game.out);
    std::string expected = first_prompt() + first_verdict();
    for (int i = 0; i < invalid_answers; ++i) {
        expected += std::string(invalid) + std::string(question);
    }
    expected += closing();
    EXPECT_EQ(with_shown_marked(out), expected) << out.size() << " bytes read";
    EXPECT_EQ(read_to_end(game.err), "");
    rusage usage{};
    EXPECT_EQ(finish(game, &usage), exited(0));
    EXPECT_LT(cpu_time(usage), pause / 4);
}

// Each run seeds its own generator. With a fresh seed each run, ten runs
// show fewer than five different first words about 3 times in a billion;
// a seed that changed only once a second would show one or two.
TEST(EndToEnd, ShowsAnotherFirstWordFromRunToRun) {
    std::set<std::string> first_words;
    for (int run = 0; run < 10; ++run) {
        game_process game = start_game();
        first_words.insert(shown_word(read_until(game.out, answer_prompt)));
        EXPECT_EQ(finish(game), exited(1));
    }
    EXPECT_GE(first_words.size(), 5U);
}

// A game answered with a line of this many bytes, played to its end: the
// game's peak memory meanwhile, in KiB.
long peak_after_answer(std::size_t answer_bytes, const game_options& options = {}) {
    game_process game = start_game(options);
    answer_with_long_line(game, answer_bytes);
    const long peak = peak_kib(game.pid);
    send(game, "no\n");
    EXPECT_EQ(read_to_end(game.out), closing());
    EXPECT_EQ(read_to_end(game.err), "");
    EXPECT_EQ(finish(game), exited(0)) << answer_bytes << " bytes";
    return peak;
}

constexpr std::size_t huge_answer_bytes = std::size_t{100} << 20;

// However long an answer is, the game keeps the same memory and still
// judges it, and the next line is the next answer: its peak is that of a
// game answered with one byte.
TEST(EndToEnd, KeepsItsMemoryWhateverTheLengthOfAnAnswer) {
    const long normal = peak_after_answer(1);
    const long huge = peak_after_answer(huge_answer_bytes);
    EXPECT_LE(huge - normal, 1024) << "peak KiB: " << normal << " after a 1-byte answer, " << huge
                                   << " after one of " << huge_answer_bytes << " bytes";
}

// The same answer within an address space of 16 MiB, where the system
// holds a process to one (qemu-user does not, and a sanitized game cannot
// start in one).
TEST(EndToEnd, TakesALongAnswerWithinASmallAddressSpace) {
    if (game_is_sanitized) {
        GTEST_SKIP() << "a sanitized game cannot start under an address-space limit";
    }
    if (!address_space_limits_hold()) {
        GTEST_SKIP() << "this system does not enforce RLIMIT_AS (qemu-user ignores it)";
    }
    game_options options;
    options.address_space = rlim_t{16} << 20;
    peak_after_answer(huge_answer_bytes, options);
}

}  // namespace
