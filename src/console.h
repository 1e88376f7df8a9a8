// SPDX-License-Identifier: MIT
// The console: the game's only window on the world, standard output for
// lines and prompts, standard input for the player's answers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The standard streams the game talks through. Tests hand in files of their
// own; the defaults are the real ones, once set_up_process (platform.h) has
// made them ready.
struct console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;  // written through its descriptor, never its buffer
    std::FILE* err = stderr;
    // The last line read ended at a CR. An LF that comes next is the rest of
    // that line end (CR LF), even when it arrives in a later read.
    bool after_cr = false;
    // What write_line has written since output last reached the system.
    std::string unwritten;
};

// Why a game is over: the player said "no", or a prompt got no line.
enum class end_cause { said_no, input_ended, read_failed, write_failed };

// How a game ended, as the code that saw it tells it.
struct game_end {
    end_cause cause = end_cause::said_no;
    int error = 0;  // errno of a failed read or write, for the message
};

// What a prompt gets: the line typed, or how the game ended instead.
using reply = std::variant<std::string, game_end>;

// A line keeps its first 64 bytes and the rest is read past. Every word is
// shorter, and so are "yes" and "no", so a cut line is judged as the whole
// one would be, and memory stays the same whatever comes in.
inline constexpr std::size_t longest_kept_line = 64;

// Writes text and one line break. A "\n" inside text is a line break too.
// The lines reach the output at the next prompt or flush_output.
void write_line(console& con, std::string_view text);

// Hands everything written so far to the output, waiting while output
// handed over non-blocking is full; says how the game ends when it cannot.
std::optional<game_end> flush_output(console& con);

// Writes prompt with no line break and hands it to the output, with every
// line written before it; says how the game ends when it cannot.
std::optional<game_end> show_prompt(console& con, std::string_view prompt);

// Returns the next line typed, without its line end (LF, CR LF or a lone
// CR), or the game's end when input has ended or failed.
reply read_line(console& con);

// show_prompt, then read_line: the answer to a prompt. No line is read for
// a prompt that could not be written.
reply prompt_line(console& con, std::string_view prompt);

// Whether standard output and standard error are both terminals: then a
// message on the error stream shows on the line a prompt left open.
bool errors_follow_prompts(const console& con);
