#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz preset and runs the game fuzzer for a bounded time; the
# grown corpus and any crashing input stay in build/fuzz/. The preset's own
# test (cmake --workflow --preset fuzz) runs it for a minute.
# Usage: tests/fuzz/run.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (Debian's packages clang libclang-rt-dev)" >&2; exit 1; }
{ cmake --preset fuzz && cmake --build --preset fuzz; } >/dev/null
exec tests/fuzz/fuzz.sh build/presets/fuzz/game_fuzzer "${1:-60}" build/fuzz
