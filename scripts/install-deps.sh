#!/usr/bin/env bash
# Installs the Debian 12 packages Cadenza needs to build, test and run.
#   scripts/install-deps.sh            build, test and run
#   scripts/install-deps.sh --content  also the tools that regenerate the content pack
# Idempotent: packages already present are skipped, and apt runs only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libmpg123-dev libkissfft-dev libicu-dev
  libcurl4-openssl-dev libssl-dev libsqlite3-dev
  nlohmann-json3-dev libsimdjson-dev libprotobuf-dev protobuf-compiler
  libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-dev libhiredis-dev redis-server redis-tools wrk
  fonts-noto-core fonts-noto-cjk
  python3
)
if [[ ${1:-} == --content ]]; then
  packages+=(abcmidi fluidsynth fluid-soundfont-gm lame librsvg2-bin sox iso-codes)
  # Some machines carry their own Node.js; Debian's npm conflicts with it.
  command -v npm >/dev/null || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
