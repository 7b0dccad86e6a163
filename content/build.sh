#!/usr/bin/env bash
# Regenerates the songs' part of the content pack from content/songs/ and checks it:
# web/bgm, web/json, the catalogue resources/MusicLib/AllMusicInfo.json, packages/LocalSongs,
# packages/Sound, LICENSES-audio*, and content/songs/songs.json.
#   content/build.sh           songs, effect sounds, catalogue, then the pack check
#   content/build.sh --all     also the art and texts (content/art/build.sh), which read songs.json
# Tools: scripts/install-deps.sh --content. Same sources give the same bytes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python3 "$here/pipeline/build_pack.py"
python3 "$here/pipeline/validate_pack.py"
if [[ ${1:-} == --all && -x "$here/art/build.sh" ]]; then
  bash "$here/art/build.sh"
fi
