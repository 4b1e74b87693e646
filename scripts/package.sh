#!/bin/bash
# Builds the Debian package strobilo_VERSION_amd64.deb with CPack and prints
# its path. Its dependencies are the Debian packages of the libraries the
# programs link, as dpkg-shlibdeps finds them.
#   scripts/package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
# Only what the package holds; CPack strips the debugging information.
cmake --build "$build" --parallel "$(nproc)" --target strobilo strobilo-batch samples desktop_files
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/strobilo_*_amd64.deb
