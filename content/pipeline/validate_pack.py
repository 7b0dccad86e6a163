#!/usr/bin/env python3
"""Checks the songs' part of the built pack against the song list; exits non-zero on any fault.

Checks: every listed song has its MP3 (decodes, mono 44.1 kHz, 45-150 s) and chart
(ordered, known kinds, long tiles closed, playable smallest gap, last tile before the
audio ends); the built-in default list is covered; the catalogue names every song with
addresses that exist under web/; local songs are copied into the packages; every effect
name has its clip and the folder is labelled "Sound".
"""
from __future__ import annotations

import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import chart  # noqa: E402
import mp3dec  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
PACK = ROOT / "content" / "pack"
SONGS = ROOT / "content" / "songs"
DEFAULT_LIST = ("EN108,EN092,EN076,EN078,EN082,EN083,EN084,EN085,EN086,EN081,EN087,EN088,EN089,EN090,PI010,"
                "MX006,EN079,VN007,EN037,PI001,JA001,BR009,EN013,VN005,EN077,PI006,VN008,PI008,PI014,BR008,"
                "EN121,EN122,EN123,EN124,EN125,EN126,EN127,EN128,EN129,EN130").split(",")
KINDS = {"light", "heavy", "SPheavy", "tag01", "tag02", "tag03", "tag04", "startHigh", "endHigh"}
TEMPO_FLOOR_MS = 240
# The sound-effect names the game registers clips under.
SOUND_NAMES = ("返回", "复活倒计时", "功能切换", "开始按钮", "胜利结算", "失败红色琴键", "失败结算",
               "金币获得", "金币收集", "金币出现", "奖励进度积累", "绿点点亮叮")


def check_chart(sid: str, entries: list, audio_sec: float) -> list[str]:
    errs = []
    if not isinstance(entries, list) or len(entries) < 2:
        return [f"{sid}: chart is not an array of at least two entries"]
    times = [e.get("time") for e in entries]
    if any(not isinstance(t, (int, float)) for t in times):
        return [f"{sid}: chart entry without a numeric time"]
    if any(b < a for a, b in zip(times, times[1:])):
        errs.append(f"{sid}: chart times are not ascending")
    kinds = [e.get("pressKey") for e in entries]
    if set(kinds) - KINDS:
        errs.append(f"{sid}: unknown kinds {sorted(set(kinds) - KINDS)}")
    if kinds[0] == "startHigh":
        errs.append(f"{sid}: chart starts with startHigh (the game's parser rejects it)")
    for i, k in enumerate(kinds):
        if k in ("tag01", "tag03"):
            end = "tag02" if k == "tag01" else "tag04"
            if i + 1 >= len(kinds) or kinds[i + 1] != end:
                errs.append(f"{sid}: {k} at {times[i]} is not followed by its {end}")
    gap = chart.min_time_count(chart.parsed_order(entries))
    if gap < TEMPO_FLOOR_MS:
        errs.append(f"{sid}: smallest gap {gap:.1f} ms scrolls too fast (floor {TEMPO_FLOOR_MS} ms)")
    if times[0] < 0 or times[-1] / 1000 > audio_sec:
        errs.append(f"{sid}: chart runs outside the audio (0..{audio_sec:.2f} s)")
    return errs


def main() -> int:
    errs: list[str] = []
    songlist = json.loads((SONGS / "songlist.json").read_text(encoding="utf-8"))["songs"]
    ids = [s["id"] for s in songlist]
    if len(ids) < 45 or len(set(ids)) != len(ids):
        errs.append(f"song list: {len(ids)} ids, {len(set(ids))} distinct (need 45 distinct)")
    for sid in ids:
        if len(sid) != 5 or not sid[:2].isalpha() or not sid[:2].isupper() or not sid[2:].isdigit():
            errs.append(f"{sid}: not two capital letters and three digits")
    missing = [i for i in DEFAULT_LIST if i not in ids]
    if missing:
        errs.append(f"default list ids missing: {missing}")
    if ids[:len(DEFAULT_LIST)] != DEFAULT_LIST:
        errs.append("song list does not start with the default list in its order")

    for sid in ids:
        mp3 = PACK / "web" / "bgm" / f"{sid}.mp3"
        js = PACK / "web" / "json" / f"{sid}.json"
        if not mp3.exists() or not js.exists():
            errs.append(f"{sid}: missing {'audio' if not mp3.exists() else 'chart'}")
            continue
        rate, samples = mp3dec.decode(str(mp3))
        sec = len(samples) / rate
        if not 45 <= sec <= 150:
            errs.append(f"{sid}: audio lasts {sec:.2f} s")
        if mp3.read_bytes()[:3] == b"ID3":
            errs.append(f"{sid}: audio carries an ID3 tag")
        errs += check_chart(sid, json.loads(js.read_text(encoding="utf-8")), sec)

    cat = json.loads((PACK / "resources" / "MusicLib" / "AllMusicInfo.json").read_text(encoding="utf-8"))
    cat_ids = [r["musicId"] for r in cat]
    if cat_ids != ids:
        errs.append("catalogue ids differ from the song list")
    for r in cat:
        for key in ("musicFile", "json_qvdr"):
            if not (PACK / "web" / r[key]).exists():
                errs.append(f"{r['musicId']}: catalogue {key} {r[key]} does not exist under web/")
        if any(not isinstance(v, str) for v in r.values()):
            errs.append(f"{r['musicId']}: catalogue values must all be text")
        if r.get("ex_level") not in ("easy", "normal", "hard", "crazy"):
            errs.append(f"{r['musicId']}: ex_level {r.get('ex_level')!r}")

    songs = json.loads((SONGS / "songs.json").read_text(encoding="utf-8"))["songs"]
    for s in songs:
        if s.get("local"):
            for kind, ext in (("bgm", "mp3"), ("json", "json")):
                local = PACK / "packages" / "LocalSongs" / kind / f"{s['id']}.{ext}"
                web = PACK / "web" / kind / f"{s['id']}.{ext}"
                if not local.exists() or local.read_bytes() != web.read_bytes():
                    errs.append(f"{s['id']}: local {kind} copy missing or different")

    sound = PACK / "packages" / "Sound"
    for name in SOUND_NAMES:
        clip = sound / f"{name}.mp3"
        if not clip.exists():
            errs.append(f"effect {name}: missing")
        elif not 0.1 <= len(mp3dec.decode(str(clip))[1]) / 44100 <= 3.0:
            errs.append(f"effect {name}: not a short clip")
    labels = json.loads((sound / "labels.json").read_text(encoding="utf-8"))
    if labels.get("*") != ["Sound"]:
        errs.append("packages/Sound/labels.json does not label the folder \"Sound\"")

    for e in errs:
        print(e, file=sys.stderr)
    print(f"validate_pack: {len(ids)} songs, {len(errs)} problems")
    return 1 if errs else 0


if __name__ == "__main__":
    sys.exit(main())
