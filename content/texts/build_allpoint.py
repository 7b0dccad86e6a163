#!/usr/bin/env python3
"""Writes resources/Json/AllPoint.json: every song's highest possible score (its ceiling).

The values come from the game's own maximum-score code (`cadenza chart info`, lane width 270
and tile height 540 of the 1080-wide layout), run over the pack's charts, so the ceilings the
results screen applies are exactly what a perfect play can reach. Without a built `cadenza`
(set CADENZA_BIN, or build it into build/<name>/app/) the file is left as it is.
With --check, exits 1 when the file differs from what the charts give.
"""
import json
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
PACK = REPO / "content" / "pack"
OUT = PACK / "resources" / "Json" / "AllPoint.json"


def find_cadenza():
    env = os.environ.get("CADENZA_BIN")
    if env:
        return pathlib.Path(env)
    found = sorted((REPO / "build").glob("*/app/cadenza"), key=lambda p: p.stat().st_mtime, reverse=True)
    return found[0] if found else None


def ceilings(cadenza):
    songs = json.loads((REPO / "content" / "songs" / "songs.json").read_text(encoding="utf-8"))["songs"]
    out = {}
    for s in songs:
        chart = PACK / "web" / s["json_qvdr"]
        if not chart.exists():
            continue
        r = subprocess.run([str(cadenza), "chart", "info", str(chart)], capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit(f"build_allpoint: {chart.name}: {r.stderr.strip()}")
        out[s["id"]] = int(json.loads(r.stdout)["maxPoint"])
    return out


def main():
    cadenza = find_cadenza()
    if cadenza is None or not cadenza.exists():
        print("build_allpoint: no cadenza binary; Json/AllPoint left unchanged", file=sys.stderr)
        return 0
    text = json.dumps(ceilings(cadenza), indent=1, sort_keys=True) + "\n"
    if "--check" in sys.argv:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            print("build_allpoint: Json/AllPoint does not match the charts; run content/art/build.sh", file=sys.stderr)
            return 1
        return 0
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(text, encoding="utf-8")
    print(f"build_allpoint: {text.count(':')} ceilings from {cadenza.relative_to(REPO) if cadenza.is_relative_to(REPO) else cadenza}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
