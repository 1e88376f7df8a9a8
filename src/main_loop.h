// The main loop: the opening line, the first round, and the play-again
// dialogue after every round.
#pragma once

#include "console.h"
#include "round.h"

// Exit statuses, so that a script can tell how the game ended.
inline constexpr int exit_said_no = 0;      // the player answered "no"
inline constexpr int exit_input_ended = 1;  // standard input ended first
inline constexpr int exit_io_failed = 2;    // a read or a write failed

// Plays until the player answers "no" (returns true) or a prompt gets no
// line (returns false, having written nothing after that prompt).
bool run_app(console& con, const round_sources& sources);

// Turns the way a game ended into the exit status, with one line on the
// error stream for any ending but "no".
int exit_status(console& con, bool said_no);

// The game on the standard streams, the real clock and the real draw.
int run_app();
