#!/usr/bin/env bash
# Draws docs/dependencies.svg: our libraries and the game, as CMake links them (cmake --graphviz).
# Needs graphviz (dot). Tests, benches and fuzzers are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat > "$out/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^test_;^bench_;^fuzz_;_pch$;cadenza_test_support")
OPTIONS
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release --graphviz="$out/deps.dot" >/dev/null
dot -Tsvg -Grankdir=BT "$out/deps.dot" -o docs/dependencies.svg
echo "wrote docs/dependencies.svg"
