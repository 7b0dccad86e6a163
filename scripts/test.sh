#!/usr/bin/env bash
# Installs what is missing, builds the game and the board server once with clang (a compile check),
# builds everything with GCC, AddressSanitizer and UBSan, and runs every test in parallel with
# $XDG_DATA_HOME pointing at an empty folder that must stay empty. The last line printed is
# ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Clang reads C++ differently enough from GCC (and builds the fuzzers): one Release build of the
# game and the server, not the tests, keeps that working for a few minutes of CI.
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build/clang -j "$jobs" --target cadenza cadenza-board
# Shared libraries: each library is linked once instead of into every test program (a third of the disk).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCADENZA_SANITIZE=ON -DBUILD_SHARED_LIBS=ON \
  "${launcher[@]}" >/dev/null
cmake --build build/test -j "$jobs"
# Tests keep their data in their own temporary folders, never in the user's data folder.
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
cd build/test
status=0
XDG_DATA_HOME=$data_home ctest -j "$((jobs * 2))" --output-on-failure --timeout 900 || status=$?
if [[ -n $(ls -A "$data_home") ]]; then
  echo "test: the suite wrote into \$XDG_DATA_HOME:" >&2
  (cd "$data_home" && find . -mindepth 1 | sort) >&2
  status=1
fi
exit "$status"
