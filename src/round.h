// SPDX-License-Identifier: MIT
// One round: draw a word, show it backwards, time and judge the answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "console.h"

// The puzzle words, fixed for the whole run.
extern const std::span<const std::string_view> words;

// The clock a round is timed by. A monotonic one: a wall clock stepped
// while the player thinks would misjudge the answer.
using round_clock = std::chrono::steady_clock;

// The answer is in time when it takes less than this.
inline constexpr std::chrono::seconds time_limit{10};

// A uniformly drawn index into words, from the run's one generator.
std::size_t draw_index();

// Where a round gets its time and its luck. Tests set both; the defaults
// are the real clock and the real draw.
struct round_sources {
    std::function<round_clock::time_point()> clock = round_clock::now;
    std::function<std::size_t()> draw = draw_index;
};

// Plays one round on con. Returns nothing once the verdict is written, or
// how the game ended when the answer prompt could not be shown or got no
// line; then nothing has been written after that prompt.
[[nodiscard]] std::optional<game_end> play_round(console& con, const round_sources& sources);
