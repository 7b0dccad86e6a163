#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it. With no display it plays
# the headless autoplay demo and prints the result. Extra arguments go to cadenza.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target cadenza
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  exec build/release/app/cadenza "$@"
fi
echo "run: no display found; playing the headless autoplay demo"
exec build/release/app/cadenza --headless --autoplay "$@"
