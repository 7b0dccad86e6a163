#!/usr/bin/env bash
# Regenerates the art and texts of the content pack (not the songs):
#   content/pack/resources/  TableTool/allInOne, 屏蔽词, Json/AllPoint (needs a built cadenza), billboardData, 皮肤/, 歌曲列表/, 09主界面+搜索/, 15 结算界面/,
#                            22排行-切图/, 04游戏界面/, Font/fonts.json
#   content/pack/web/        fm/<id>.png, BlockWords.txt, Pos.json
#   content/pack/packages/   03失误效果.png, LocalSongs/fm/
#   content/pack/LICENSES-art*, docs/contact_sheet.png (drawn by the game's renderer; needs a built cadenza)
# Needs rsvg-convert, Noto fonts, Node.js/npm (scripts/install-deps.sh --content) and reads
# content/songs/songs.json. Same inputs give byte-identical files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
content=$(dirname "$here")
repo=$(dirname "$content")

cd "$here"
if [[ ! -f node_modules/flag-icons/package.json ]] ||
   [[ $(node -p 'require("./node_modules/flag-icons/package.json").version') != $(node -p 'require("./package-lock.json").packages["node_modules/flag-icons"].version') ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

python3 "$content/texts/build_texts.py"
# The ceilings come from the game's own maximum-score code, so they need a built cadenza.
cadenza=${CADENZA_BIN:-$(ls -t "$content"/../build/*/app/cadenza 2>/dev/null | head -n 1)}
if [[ -x $cadenza ]]; then
  "$cadenza" pack allpoint "$content/pack"
else
  echo "build.sh: no built cadenza (set CADENZA_BIN); Json/AllPoint left unchanged" >&2
fi
python3 "$content/texts/build_board.py"
python3 "$here/build_art.py"

pack="$content/pack"
cp "$here/node_modules/flag-icons/LICENSE" "$pack/LICENSES-art-flag-icons.txt"
cp "$content/texts/LICENSE-iso-codes.txt" "$pack/LICENSES-art-iso-codes.txt"
cp "$here/LICENSES-art.md" "$pack/LICENSES-art.md"

# The contact sheet is drawn by the game itself, so it shows the art as players see it.
cadenza=${CADENZA_BIN:-$(ls -t "$repo"/build/*/app/cadenza 2>/dev/null | head -n 1)}
if [[ -x $cadenza ]]; then
  "$cadenza" pack sheet "$repo/docs/contact_sheet.png" "$pack"
else
  echo "build: no cadenza binary; docs/contact_sheet.png left as it is" >&2
fi
python3 "$here/check_pack.py"
du -sh "$pack/resources" "$pack/web/fm" "$pack/packages/03失误效果.png" "$pack/packages/LocalSongs/fm" | sed 's/^/size: /'
