#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it. With no display it plays
# the headless autoplay demo and prints the result. Extra arguments go to cadenza.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
# Configure once: later builds re-run CMake by themselves when a CMakeLists.txt changes, and a
# second start with nothing changed compiles and links nothing.
if [[ ! -f $build/build.ninja ]]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCADENZA_WERROR=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target cadenza
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  exec "$build/app/cadenza" "$@"
fi
echo "run: no display found; playing the headless autoplay demo"
exec "$build/app/cadenza" --headless --autoplay "$@"
