#!/usr/bin/env python3
"""Builds the songs' part of the content pack from content/songs/.

    python3 content/pipeline/build_pack.py [--only ID,ID] [--jobs N]

Per song: ABC score -> abc2midi -> MIDI -> fluidsynth (General MIDI sound font,
piano melody) -> sox (mono, tail trim, fade, peak normalise) -> lame (VBR mono,
gapless header) -> web/bgm/<id>.mp3; the same MIDI -> web/json/<id>.json.
Then songs.json, the catalogue, the locally installed songs, the effect sounds
and the audio licence notes. Same sources and tools give the same bytes: no
dither, no randomness, one synthesiser thread.
"""
from __future__ import annotations

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import chart  # noqa: E402
import effects  # noqa: E402
import smf  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
SONGS = ROOT / "content" / "songs"
PACK = ROOT / "content" / "pack"
WORK = ROOT / "content" / "work"
SOUND_FONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
SOUND_FONT_COPYRIGHT = Path("/usr/share/doc/fluid-soundfont-gm/copyright")
CATALOGUE_RESOURCE = "MusicLib/AllMusicInfo"
LOCAL_IDS = ("EN108", "EN092", "EN076")
TAIL_SEC = Fraction(3, 2)
MIN_SEC, MAX_SEC = 45, 150
TEMPO_FLOOR_MS = 240  # smallest gap any chart may have: about 4 tiles a second at the line

# Accompaniment bass voice per chord instrument family.
BASS_FOR = {0: 32, 6: 32, 8: 32, 19: 19, 24: 32, 25: 32, 46: 32, 48: 43, 56: 58, 107: 32, 108: 32}

FLUID = ["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", "44100",
         "-o", "synth.cpu-cores=1", "-o", "synth.chorus.active=0",
         "-o", "synth.reverb.active=1", "-o", "audio.file.format=s16"]
LAME = ["lame", "--silent", "-V", "6", "-m", "m", "--resample", "44.1", "--noreplaygain"]


def run(cmd: list[str]) -> str:
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed ({p.returncode}): {p.stderr.strip() or p.stdout.strip()}")
    return p.stdout + p.stderr


def prepared_abc(song: dict) -> str:
    """The score with the instrument choice of the song list put in after the X: line."""
    text = (SONGS / "abc" / f"{song['id']}.abc").read_text(encoding="utf-8")
    chord = song.get("chord_program", 0)
    midi = "\n".join([
        "%%MIDI program 0",
        f"%%MIDI chordprog {chord}",
        f"%%MIDI bassprog {BASS_FOR.get(chord, 32)}",
        "%%MIDI chordvol 42",
        "%%MIDI bassvol 52",
    ])
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("X:"):
            lines.insert(i + 1, midi)
            break
    else:
        raise ValueError(f"{song['id']}: no X: line")
    return "\n".join(lines) + "\n"


def build_song(song: dict) -> dict:
    sid = song["id"]
    for sub in ("abc", "mid", "wav"):
        (WORK / sub).mkdir(parents=True, exist_ok=True)
    abc = WORK / "abc" / f"{sid}.abc"
    mid = WORK / "mid" / f"{sid}.mid"
    abc.write_text(prepared_abc(song), encoding="utf-8")
    log = run(["abc2midi", str(abc), "-o", str(mid)])
    if "Error" in log:
        raise RuntimeError(f"{sid}: abc2midi reported: {log}")
    parsed = smf.parse(mid.read_bytes())
    music_end = max(n.off_sec for n in parsed.notes)
    total = music_end + TAIL_SEC
    if not MIN_SEC <= total <= MAX_SEC:
        raise ValueError(f"{sid}: {float(total):.1f} s is outside {MIN_SEC}-{MAX_SEC} s")

    stereo = WORK / "wav" / f"{sid}.stereo.wav"
    mono = WORK / "wav" / f"{sid}.wav"
    run(FLUID + ["-F", str(stereo), str(SOUND_FONT), str(mid)])
    # Start untouched (sample 0 is MIDI time 0); pad then cut the tail at a fixed length.
    end = f"{float(total):.6f}"
    run(["sox", "-D", "-R", str(stereo), "-c", "1", "-b", "16", str(mono),
         "pad", "0", "3", "trim", "0", end, "fade", "t", "0", end, "1.2", "gain", "-n", "-1"])
    out_mp3 = PACK / "web" / "bgm" / f"{sid}.mp3"
    out_mp3.parent.mkdir(parents=True, exist_ok=True)
    run(LAME + [str(mono), str(out_mp3)])

    entries = chart.build(parsed, song["min_gap_ms"], music_end)
    order = chart.parsed_order(entries)
    gap = chart.min_time_count(order)
    if gap < TEMPO_FLOOR_MS:
        raise ValueError(f"{sid}: smallest gap {gap} ms is below {TEMPO_FLOOR_MS} ms")
    out_json = PACK / "web" / "json" / f"{sid}.json"
    out_json.parent.mkdir(parents=True, exist_ok=True)
    out_json.write_text("[\n" + ",\n".join(json.dumps(e, separators=(",", ":")) for e in entries) + "\n]\n",
                        encoding="utf-8")
    ntiles = chart.tiles(entries)
    first = entries[0]["time"] / 1000
    last = entries[-1]["time"] / 1000
    density = ntiles / max(last - first, 1.0)
    tempo_us = parsed.tempos[0][1] if parsed.tempos else 500000
    return {
        "id": sid,
        "bpm": round(60_000_000 / tempo_us),
        "duration_sec": round(float(total), 3),
        "tiles": ntiles,
        "tiles_per_sec": round(density, 3),
        "min_gap_ms": round(gap, 3),
        "kinds": {k: sum(1 for e in entries if e["pressKey"] == k)
                  for k in ("light", "heavy", "SPheavy", "tag01", "tag03", "startHigh", "endHigh")},
    }


def level(stats: dict) -> str:
    """Difficulty from tile density, raised when the smallest gap forces a fast scroll."""
    d, gap = stats["tiles_per_sec"], stats["min_gap_ms"]
    score = d + (0.6 if gap < 300 else 0.3 if gap < 400 else 0.0)
    if score < 1.6:
        return "easy"
    if score < 2.3:
        return "normal"
    if score < 3.0:
        return "hard"
    return "crazy"


def catalogue_record(i: int, s: dict) -> dict:
    rec = {
        "musicId": s["id"],
        "musicName": s["title"],
        "singerName": s["singer"],
        "coverFile": s["coverFile"],
        "style": s["tab"],
        "musicFile": s["musicFile"],
        "ex_show": "",
        "ex_listen": "1",
        "ex_tag1_genre": s["tab"],
        "ex_tag2_speed": str(s["bpm"]),
        "ex_tag5_language": s["region"],
        "ex_copyright": "Public domain",
        "json_qvdr": s["json_qvdr"],
        "ex_level": s["ex_level"],
        "ex_state": s["tab"],
    }
    if i >= 5:  # the first songs a new player meets are free
        rec["unlockType"], rec["unlockCost"] = ("video", "0") if i % 2 else ("coin", "100")
    return rec


def write_json(path: Path, value) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(value, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", default="", help="comma-separated ids to rebuild (others keep their files)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    songlist = json.loads((SONGS / "songlist.json").read_text(encoding="utf-8"))["songs"]
    only = {x for x in args.only.split(",") if x}
    todo = [s for s in songlist if not only or s["id"] in only]

    stats: dict[str, dict] = {}
    old = {}
    songs_json = SONGS / "songs.json"
    if songs_json.exists():
        old = {s["id"]: s for s in json.loads(songs_json.read_text(encoding="utf-8"))["songs"]}
    failures = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(build_song, s): s["id"] for s in todo}
        for f in concurrent.futures.as_completed(futures):
            sid = futures[f]
            try:
                stats[sid] = f.result()
                st = stats[sid]
                print(f"{sid}: {st['duration_sec']:7.2f} s  {st['tiles']:4d} tiles  "
                      f"{st['tiles_per_sec']:.2f}/s  gap {st['min_gap_ms']:.0f} ms", flush=True)
            except Exception as e:  # report every failing song, then fail
                failures.append(f"{sid}: {e}")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1

    out_songs = []
    for i, s in enumerate(songlist):
        st = stats.get(s["id"]) or old.get(s["id"])
        if st is None or st.get("duration_sec") is None:
            print(f"{s['id']}: not built yet", file=sys.stderr)
            return 1
        e = {
            "id": s["id"], "title": s["title"], "singer": s["singer"], "composer": s["composer"],
            "composer_died": s["died"], "region": s["region"], "tab": s["tab"], "order": i,
            "bpm": st["bpm"], "duration_sec": st["duration_sec"], "tiles": st["tiles"],
            "tiles_per_sec": st["tiles_per_sec"], "min_gap_ms": st["min_gap_ms"], "kinds": st["kinds"],
            "musicFile": f"bgm/{s['id']}.mp3", "json_qvdr": f"json/{s['id']}.json",
            "coverFile": f"fm/{s['id']}.png", "local": s["id"] in LOCAL_IDS,
        }
        e["ex_level"] = level(e)
        if e["local"]:
            e["localClip"] = {"Name": f"{s['id']}.mp3", "LoadPath": f"LocalSongs/bgm/{s['id']}", "AALabel": ["All"]}
            e["localMusicJson"] = {"Name": f"{s['id']}.json", "LoadPath": f"LocalSongs/json/{s['id']}",
                                   "AALabel": ["All"]}
        out_songs.append(e)
    write_json(songs_json, {
        "_comment": "Generated by content/pipeline/build_pack.py from songlist.json and abc/; do not edit. "
                    "See README.md for the paths and table rows.",
        "catalogue_resource": CATALOGUE_RESOURCE,
        "catalogue_file": f"content/pack/resources/{CATALOGUE_RESOURCE}.json",
        "default_order": [s["id"] for s in songlist[:40]],
        "songs": out_songs,
    })
    write_json(PACK / "resources" / f"{CATALOGUE_RESOURCE}.json",
               [catalogue_record(i, s) for i, s in enumerate(out_songs)])

    for sid in LOCAL_IDS:
        for kind, ext in (("bgm", "mp3"), ("json", "json")):
            dst = PACK / "packages" / "LocalSongs" / kind / f"{sid}.{ext}"
            dst.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(PACK / "web" / kind / f"{sid}.{ext}", dst)

    effects.build(PACK / "packages" / "Sound", WORK / "fx", FLUID, LAME, SOUND_FONT)
    write_licences(out_songs)
    digest = hashlib.sha256()
    for p in sorted(list((PACK / "web" / "bgm").glob("*.mp3")) + list((PACK / "web" / "json").glob("*.json"))):
        digest.update(p.name.encode() + p.read_bytes())
    print(f"built {len(out_songs)} songs; audio+charts sha256 {digest.hexdigest()[:16]}")
    return 0


def write_licences(songs: list[dict]) -> None:
    shutil.copyfile(SOUND_FONT_COPYRIGHT, PACK / "LICENSES-audio-FluidR3_GM-copyright.txt")
    rows = []
    for s in songs:
        died = s["composer_died"]
        rows.append(f"| {s['id']} | {s['title']} | {s['composer']} | {died if died else '—'} |")
    text = f"""# Audio licences

## Songs (`web/bgm/*.mp3`, `web/json/*.json`, `packages/LocalSongs/`)

Every song is a public-domain melody: a traditional tune, or a work whose composer died long
enough ago for it to be out of copyright everywhere the game ships (the most recent death is
1935; all others are before 1910). Only melodies are used, never a protected lyric, edition or
recording. Each was written down in ABC notation by this project (`content/songs/abc/`) and
arranged with simple chord accompaniment. The scores, the recordings rendered from them and the
charts are this project's own work, dedicated to the public domain (CC0 1.0). Melodies were
written from memory of the tunes; where a folk tune's detail was uncertain the setting is a free
arrangement in its style, and several classical themes are shortened or simplified.

| Id | Title | Composer / source | Composer died |
|---|---|---|---|
""" + "\n".join(rows) + """

## Instrument samples

The audio is synthesised with FluidSynth from the Fluid (R3) General MIDI sound font
(Debian package fluid-soundfont-gm), MIT licence; its copyright file is copied beside this
note as `LICENSES-audio-FluidR3_GM-copyright.txt`. Rendered audio does not carry the sound font's
licence obligations beyond attribution, which this note gives.

## Effect sounds (`packages/Sound/*.mp3`)

Synthesised by `content/pipeline/effects.py` from short note patterns played on the same
sound font; this project's own work, CC0 1.0.
"""
    (PACK / "LICENSES-audio.md").write_text(text, encoding="utf-8")


if __name__ == "__main__":
    sys.exit(main())
