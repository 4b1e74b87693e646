#!/bin/bash
# Builds the film player's fuzz target with clang (into build-fuzz/) and runs
# it a fixed number of times over the seed corpus and the past findings.
# A crash, a leak, undefined behaviour, a hang or a run out of memory fails
# the script; libFuzzer then leaves the input as crash-*, leak-*, timeout-*
# or oom-* in build-fuzz/, for tools/fuzz_player/findings/ once mended.
#   scripts/fuzz.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1500}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTROBILO_FUZZ_PLAYER=ON \
    >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz_player >/dev/null

# New inputs go to a scratch folder; the checked-in ones stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd build-fuzz
start=$SECONDS
inputs=(../tools/fuzz_player/corpus)
[[ -d ../tools/fuzz_player/findings ]] && inputs+=(../tools/fuzz_player/findings)
bin/fuzz_player -runs="$runs" -seed=1 -max_len=32768 -timeout=20 -rss_limit_mb=1536 -print_final_stats=1 \
    "$scratch" "${inputs[@]}" 2>fuzz.log \
    || { tail -60 fuzz.log; exit 1; }
grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' fuzz.log
echo "fuzz_player: $runs runs in $((SECONDS - start)) s"
