// SPDX-License-Identifier: MIT
// A fuzzer over a whole game: arbitrary bytes as standard input, a clock and
// a draw chosen by the input, and the output checked byte for byte against
// a model of the game written apart from it.
//
// Input layout: 8 control bytes (missing ones read as 0), then standard
// input. Round k draws word (c[0] + k * c[1]) % 148 and takes c[2 + k % 6]
// sixteenths of a second to answer: a byte reaches past the time limit,
// and one value of it is the limit exactly.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>
#include <utility>

#include "../test_support.h"
#include "main_loop.h"

namespace {

constexpr std::size_t control_size = 8;
using sixteenths = std::chrono::duration<int, std::ratio<1, 16>>;
static_assert(sixteenths{255} > time_limit && time_limit % sixteenths{1} == sixteenths::zero(),
              "a control byte's answer time reaches the limit and can equal it");

struct script {
    unsigned char control[control_size] = {};
    std::string input;

    std::size_t draw(std::size_t round) const {
        return (control[0] + round * control[1]) % words.size();
    }
    sixteenths taken(std::size_t round) const { return sixteenths{control[2 + round % 6]}; }
};

// The lines of the input, found by scanning the whole buffer: LF, CR LF and
// a lone CR end a line, and a non-empty tail with no line end is a line.
struct line_reader {
    std::string_view rest;

    std::optional<std::string_view> next() {
        if (rest.empty()) {
            return std::nullopt;
        }
        const std::size_t end = rest.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            return std::exchange(rest, {});
        }
        const std::string_view line = rest.substr(0, end);
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        rest.remove_prefix(end + (crlf ? 2 : 1));
        return line;
    }
};

struct model_result {
    std::string output;
    bool said_no = false;
    int rounds = 0;
};

// What the game must write for this script.
model_result model(const script& s) {
    model_result r;
    line_reader lines{s.input};
    constexpr std::string_view sep = "--------------------\n";
    auto round = [&] {
        const std::string_view word = words[s.draw(static_cast<std::size_t>(r.rounds))];
        const sixteenths taken = s.taken(static_cast<std::size_t>(r.rounds));
        ++r.rounds;
        r.output += "Welcome to the Tolvane Words Game!\n";
        r.output += sep;
        r.output += "The tolvane word is: ";
        r.output.append(word.rbegin(), word.rend());
        r.output += "\n";
        r.output += sep;
        r.output += "The word is: ";
        const std::optional<std::string_view> answer = lines.next();
        if (!answer) {
            return false;
        }
        r.output += sep;
        const bool right = *answer == word;
        const bool late = taken >= time_limit;
        r.output += right ? (late ? "You took too long!\nYou lost!\n" : "You Won!\n")
                          : (late ? "Wrong word!\nYou took too long!\nYou lost!\n"
                                  : "Wrong word!\nYou lost!\n");
        return true;
    };
    r.output = "Running application...\n";
    if (!round()) {
        return r;
    }
    for (;;) {
        r.output += "Do you want to run the app again? (yes/no) ";
        const std::optional<std::string_view> typed = lines.next();
        if (!typed) {
            return r;
        }
        std::string response(*typed);
        for (char& c : response) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        if (response == "no") {
            r.output += "Exiting the application.\n";
            r.said_no = true;
            return r;
        }
        if (response != "yes") {
            r.output += "Invalid response. Please enter 'yes' or 'no'.\n";
            continue;
        }
        r.output += "Running application again...\n";
        if (!round()) {
            return r;
        }
    }
}

// What the game writes, kept in memory. The game writes its output with
// write(2) on the descriptor of console::out; this build links its calls
// to write to __wrap_write (-Wl,--wrap=write), which keeps what is meant
// for the fuzzer's own output descriptor instead of making a system call
// of it, since one per prompt would cost more than the game does.
int output_descriptor = -1;
std::string game_output;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "game_fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" ssize_t __real_write(int fd, const void* data, std::size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, std::size_t size) {
    if (fd != output_descriptor) {
        return __real_write(fd, data, size);
    }
    game_output.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    script s;
    for (std::size_t i = 0; i < control_size && i < size; ++i) {
        s.control[i] = data[i];
    }
    if (size > control_size) {
        s.input.assign(reinterpret_cast<const char*>(data) + control_size, size - control_size);
    }

    static std::FILE* const out = std::fopen("/dev/null", "w");
    static std::FILE* const err = std::fopen("/dev/null", "w");
    check(out != nullptr && err != nullptr, "cannot open the output streams");
    output_descriptor = fileno(out);
    game_output.clear();
    console con;
    con.in = fmemopen(s.input.data(), s.input.size(), "r");
    con.out = out;
    con.err = err;
    check(con.in != nullptr, "cannot open the input");

    std::size_t readings = 0;
    std::size_t draws = 0;
    const round_sources sources{[&] {
                                    const std::size_t round = readings / 2;
                                    const round_clock::time_point start{
                                        std::chrono::seconds(1000 * static_cast<long>(round + 1))};
                                    return readings++ % 2 == 0 ? start : start + s.taken(round);
                                },
                                [&] { return s.draw(draws++); }};
    const game_end end = run_app(con, sources);
    report_end(con, end);
    const bool said_no = end.cause == end_cause::said_no;
    std::fclose(con.in);
    const std::string& output = game_output;

    const model_result expected = model(s);
    check(output == expected.output, "output differs from the model");
    check(said_no == expected.said_no, "ended otherwise than the model");
    check(said_no || end.cause == end_cause::input_ended, "ended by a failure on good streams");
    check(exit_status(end.cause) == (said_no ? 0 : 1), "wrong exit status");
    return 0;
}
