// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a console over temporary files, streams that
// fail, a pipe, a scripted clock and draw, and the text of one round. They
// build for every platform the tests run on (Linux, the other POSIX
// systems, and Windows under Wine); the web page has tests of its own.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "console.h"
#include "round.h"

// A name in the temporary folder that no other test process uses.
inline std::string temporary_path(std::string_view what) {
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = getpid();
#endif
    const std::string name =
        "tolvane-words-tests-" + std::to_string(process) + "-" + std::string(what);
    return (std::filesystem::temp_directory_path() / name).string();
}

// Opens the file at path, to be deleted once closed: at once on POSIX
// systems, where an open file lives on without its name, and through "D"
// on Windows.
inline std::FILE* open_to_delete(const std::string& path, const char* mode) {
#ifdef _WIN32
    return std::fopen(path.c_str(), (std::string(mode) + "D").c_str());
#else
    std::FILE* file = std::fopen(path.c_str(), mode);
    std::remove(path.c_str());
    return file;
#endif
}

// A new temporary file, open for update, deleted when closed. Not tmpfile:
// Windows' tmpfile names its files by a count that every process repeats,
// so tests running side by side would share one.
inline std::FILE* temporary_file() {
    static int made = 0;
    return open_to_delete(temporary_path(std::to_string(++made)), "w+b");
}

// Reads a whole stream from its start.
inline std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Counts the times needle stands in text.
inline int occurrences(const std::string& text, std::string_view needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

// A console whose input is the given bytes and whose output and error
// streams are temporary files.
struct fake_console {
    console con;

    explicit fake_console(std::string_view input) {
        con.in = temporary_file();
        std::fwrite(input.data(), 1, input.size(), con.in);
        std::rewind(con.in);
        con.out = temporary_file();
        con.err = temporary_file();
    }
    ~fake_console() {
        for (std::FILE* file : {con.in, con.out, con.err}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
    }
    fake_console(const fake_console&) = delete;
    fake_console& operator=(const fake_console&) = delete;

    // Puts another stream in place of the input or the output; the console
    // closes it at the end like its own.
    void use_input(std::FILE* file) {
        std::fclose(con.in);
        con.in = file;
    }
    void use_output(std::FILE* file) {
        std::fclose(con.out);
        con.out = file;
    }

    // What the game has handed to the output: a line it wrote and never
    // flushed is not there.
    std::string output() const { return contents(con.out); }
    // That, and what the game holds for its next prompt to hand over (a
    // round's verdict waits for the question after it).
    std::string output_and_held() const { return output() + con.unwritten; }
    // How much has been written so far, passed on to the output or not.
    long written_size() const {
        return std::ftell(con.out) + static_cast<long>(con.unwritten.size());
    }
    std::string errors() const { return contents(con.err); }
};

// A stream that fails every read: a readable stream whose descriptor is
// swapped for a write-only one, so that the system's read itself fails.
inline std::FILE* unreadable_stream() {
    std::FILE* stream = temporary_file();
    std::FILE* write_only = open_to_delete(temporary_path("write-only"), "w");
    if (stream == nullptr || write_only == nullptr) {
        return nullptr;
    }
#ifdef _WIN32
    _dup2(_fileno(write_only), _fileno(stream));
#else
    dup2(fileno(write_only), fileno(stream));
#endif
    std::fclose(write_only);
    return stream;
}

// A stream that fails every write: a file opened for reading only.
inline std::FILE* unwritable_stream() {
    const std::string path = temporary_path("read-only");
    std::FILE* create = std::fopen(path.c_str(), "w");
    if (create == nullptr) {
        return nullptr;
    }
    std::fclose(create);
    return open_to_delete(path, "r");
}

// Which of a console's streams a test breaks: its input, so that every
// read fails, or its output, so that every write does.
enum class broken { input, output };

// Puts a stream that fails in place of the fake console's input or
// output; says whether it could.
inline bool break_stream(fake_console& fake, broken which) {
    std::FILE* const failing = which == broken::input ? unreadable_stream() : unwritable_stream();
    if (failing == nullptr) {
        return false;
    }
    if (which == broken::input) {
        fake.use_input(failing);
    } else {
        fake.use_output(failing);
    }
    return true;
}

// Both ends of a pipe, as binary streams: first the reading end.
inline std::pair<std::FILE*, std::FILE*> open_pipe() {
    int fds[2] = {-1, -1};
#ifdef _WIN32
    if (_pipe(fds, 4096, _O_BINARY) != 0) {
        return {nullptr, nullptr};
    }
    return {_fdopen(fds[0], "rb"), _fdopen(fds[1], "wb")};
#else
    if (pipe(fds) != 0) {
        return {nullptr, nullptr};
    }
    return {fdopen(fds[0], "r"), fdopen(fds[1], "w")};
#endif
}

// A clock that gives the readings in turn, each the time since the clock's
// start, then repeats the last one.
inline std::function<round_clock::time_point()> clock_from(
    std::vector<round_clock::duration> readings) {
    return [readings = std::move(readings), next = std::size_t{0}]() mutable {
        const round_clock::duration reading = readings.at(next);
        next = next + 1 < readings.size() ? next + 1 : next;
        return round_clock::time_point{reading};
    };
}

// A draw that gives the indexes in turn, then starts again.
inline std::function<std::size_t()> draws_from(std::vector<std::size_t> indexes) {
    return [indexes = std::move(indexes), next = std::size_t{0}]() mutable {
        return indexes.at(next++ % indexes.size());
    };
}

// What stands before the reversed word on its line.
inline constexpr std::string_view shown_label = "The tolvane word is: ";

// The reversed words that output shows, in order.
inline std::vector<std::string> shown_words(std::string_view output) {
    std::vector<std::string> shown;
    for (std::size_t at = output.find(shown_label); at != std::string_view::npos;
         at = output.find(shown_label, at + 1)) {
        const std::size_t start = at + shown_label.size();
        shown.emplace_back(output.substr(start, output.find('\n', start) - start));
    }
    return shown;
}

// Everything one round writes, the answer prompt included.
inline std::string round_text(std::string_view shown, std::string_view verdict) {
    std::string text = "Welcome to the Tolvane Words Game!\n--------------------\n";
    text += shown_label;
    text += shown;
    text += "\n--------------------\nThe word is: --------------------\n";
    text += verdict;
    text += "\n";
    return text;
}

inline constexpr std::string_view won = "You Won!";
inline constexpr std::string_view late = "You took too long!\nYou lost!";
inline constexpr std::string_view wrong = "Wrong word!\nYou lost!";
inline constexpr std::string_view wrong_late = "Wrong word!\nYou took too long!\nYou lost!";
inline constexpr std::string_view question = "Do you want to run the app again? (yes/no) ";
inline constexpr std::string_view invalid = "Invalid response. Please enter 'yes' or 'no'.\n";
