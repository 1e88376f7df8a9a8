// SPDX-License-Identifier: MIT
// What the game needs of the system it runs on: the few primitives that
// differ from one platform to another. Each platform has a file of its own
// (platform_posix.cpp, platform_windows.cpp, platform_web.cpp), and the
// build compiles the one for its target.
#pragma once

#include <cstdio>
#include <string_view>

// Sets up the process and its standard streams as the game expects them
// on this platform, before anything is read or written.
void set_up_process();

// The next byte of in (0 to 255), or EOF once input has ended or a read
// failed; then std::ferror(in) tells which, and errno says why it failed.
// Waits as long as the player takes, without using the processor.
int next_byte(std::FILE* in);

// Hands all of text to out, which may take it a part at a time, waiting
// while out is full. Returns 0, or the errno of the write that failed.
int write_all(std::FILE* out, std::string_view text);

// Whether stream is a terminal, or what shows the game to the player as
// one.
bool is_terminal(std::FILE* stream);

// Whether a line that in ended without a line end (the end-of-file key
// pressed after some text) left the cursor after that text on out, where
// no Enter moved it on.
bool unended_line_leaves_cursor(std::FILE* in, std::FILE* out);

// Tells what shows the game that a round's word, spelled backwards as
// shown_word, is going out with the prompt that asks for its answer. A page
// spells the word out for a screen reader, ahead of the round's text, and
// knows which lines were sent before it was shown; a terminal or a pipe
// shows the game's text alone, and has nothing to do.
void answer_asked(std::string_view shown_word);
