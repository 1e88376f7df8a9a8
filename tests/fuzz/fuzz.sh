#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the game fuzzer for a bounded time over a copy of the seed corpus,
# in WORK: the grown corpus and any crashing input stay there.
# Usage: tests/fuzz/fuzz.sh FUZZER SECONDS WORK
set -euo pipefail
fuzzer=${1:?usage: tests/fuzz/fuzz.sh FUZZER SECONDS WORK} seconds=${2:?} work=${3:?}
mkdir -p "$work/corpus"
cp "$(dirname "$0")"/corpus/* "$work/corpus/"
exec "$fuzzer" "$work/corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/"
