#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan, and runs every test
# in parallel. The last line printed is ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-layers.sh
jobs=$(nproc)
# Shared libraries: each library is linked once instead of into every test program (a third of the disk).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCADENZA_SANITIZE=ON -DBUILD_SHARED_LIBS=ON >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest -j "$((jobs * 2))" --output-on-failure --timeout 900
