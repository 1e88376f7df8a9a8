#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the game fuzzer for a bounded time over a copy of the seed corpus.
# The grown corpus and any crashing input stay in build/fuzz/.
# Usage: tests/fuzz/run.sh [seconds]   (default 60; builds the fuzz preset)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
cmake --workflow --preset fuzz >/dev/null
work=build/fuzz/corpus
mkdir -p "$work"
cp tests/fuzz/corpus/* "$work/"
build/presets/fuzz/game_fuzzer "$work" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/
