// SPDX-License-Identifier: MIT
// The main loop: the opening line, the first round, and the play-again
// dialogue after every round; and how the game's end reaches the caller.
#pragma once

#include "console.h"
#include "round.h"

// Plays until the player answers "no" or a prompt gets no line, and says
// which. After a prompt that got no line, nothing more has been written.
game_end run_app(console& con, const round_sources& sources);

// The exit status for each way a game ends, so that a script can tell
// them apart: 0 for "no", 1 when input ended, 2 when a read or write failed.
int exit_status(end_cause cause);

// Tells the player on the error stream how the game ended, unless it ended
// with "no".
void report_end(console& con, const game_end& end);
