// The console: the game's only window on the world, standard output for
// lines and prompts, standard input for the player's answers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// The standard streams the game talks through. Tests hand in files of their
// own; the defaults are the real ones.
struct console {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // The last line read ended at a CR. An LF that comes next is the rest of
    // that line end (CR LF), even when it arrives in a later read.
    bool after_cr = false;
};

// A line is kept up to this many bytes and the rest is read past: no answer
// that long can be a word or "yes"/"no", and an endless line (input from
// /dev/zero, say) must not eat all memory.
inline constexpr std::size_t longest_kept_line = std::size_t{64} << 20;

// Writes text and one line break. A "\n" inside text is a line break too.
void write_line(console& con, std::string_view text);

// Writes prompt with no line break, flushes it, and returns the next line
// typed, without its line end (LF, CR LF or a lone CR). Returns nothing when
// input has ended or failed, or when the prompt could not be written.
std::optional<std::string> prompt_line(console& con, std::string_view prompt);
