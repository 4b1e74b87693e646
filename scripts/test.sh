#!/bin/bash
# Sets up, builds and runs the whole test suite headless, then the film
# player's fuzz target for a fixed number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
scripts/fuzz.sh
