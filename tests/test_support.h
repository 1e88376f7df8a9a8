// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a console over temporary files, streams that
// fail, a pipe, a scripted clock and draw, and the text of one round. They
// build on every platform the game does.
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
#else
#include <unistd.h>
#endif

#include "console.h"
#include "round.h"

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
        con.in = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), con.in);
        std::rewind(con.in);
        con.out = std::tmpfile();
        con.err = std::tmpfile();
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

    std::string output() const { return contents(con.out); }
    std::string errors() const { return contents(con.err); }
};

// A file for streams whose contents do not matter.
inline std::string scratch_path() {
    return (std::filesystem::temp_directory_path() / "tolvane-words-tests.scratch").string();
}

// A stream that fails every read: a file opened for writing only.
inline std::FILE* unreadable_stream() {
    return std::fopen(scratch_path().c_str(), "w");
}

// A stream that fails every write: a file opened for reading only.
inline std::FILE* unwritable_stream() {
    std::FILE* create = std::fopen(scratch_path().c_str(), "w");
    if (create != nullptr) {
        std::fclose(create);
    }
    return std::fopen(scratch_path().c_str(), "r");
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

// A clock that gives the readings in turn, then repeats the last one.
inline std::function<double()> clock_from(std::vector<double> readings) {
    return [readings = std::move(readings), next = std::size_t{0}]() mutable {
        const double reading = readings.at(next);
        next = next + 1 < readings.size() ? next + 1 : next;
        return reading;
    };
}

// A draw that gives the indexes in turn, then starts again.
inline std::function<std::size_t()> draws_from(std::vector<std::size_t> indexes) {
    return [indexes = std::move(indexes), next = std::size_t{0}]() mutable {
        return indexes.at(next++ % indexes.size());
    };
}

// Everything one round writes, the answer prompt included.
inline std::string round_text(std::string_view shown, std::string_view verdict) {
    std::string text = "Welcome to the Tolvane Words Game!\n--------------------\n";
    text += "The tolvane word is: ";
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
