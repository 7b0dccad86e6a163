#!/usr/bin/env python3
"""Listening check: do the tiles of a chart fall on the notes of its audio?

    python3 content/pipeline/listen_check.py [ID ...]   (default EN108 EN079 EN126)

For each song, on its first 20 seconds:
1. decode the pack's MP3 with libmpg123 (gapless, as the game does) and detect note
   onsets in it (energy rise of the first-difference signal, 1 ms hop);
2. compare every tile of the chart with the nearest onset;
3. mix a click into the decoded audio at every chart entry, encode that mix with the
   pack's lame settings (content/work/listen/<id>-ticks.mp3, for listening), decode it
   again and locate each click by matched filtering: the clicks must sit on the chart
   times after the encode/decode round trip too;
4. as a control, decode the song without gapless handling: the encoder delay should
   then show up as a constant offset of some 25-40 ms, proving the measure can fail.
Exits non-zero when any median or 90th-percentile deviation exceeds 10 ms.
"""
from __future__ import annotations

import json
import math
import statistics
import subprocess
import sys
import wave
from array import array
from itertools import accumulate
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mp3dec  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
PACK = ROOT / "content" / "pack" / "web"
WORK = ROOT / "content" / "work" / "listen"
RATE = 44100
SPAN_SEC = 20.0
HOP = 44          # 1 ms
WIN = 88          # 2 ms
LOOKBACK = 30     # frames (ms) for the floor before an onset
RISE_DB = 6.0     # rise over the floor that makes an onset
WALKBACK = 12     # frames (ms): an attack rises within this, so an onset is never put earlier
REFRACTORY = 25   # frames (ms) between onsets
SEARCH_MS = 50.0
LIMIT_MS = 10.0
TILE_KINDS = ("light", "heavy", "SPheavy", "tag01", "tag03")
LAME = ["lame", "--silent", "-V", "6", "-m", "m", "--resample", "44.1", "--noreplaygain"]


def onsets(samples: array, rate: int = RATE) -> list[float]:
    # Lead with silence so a note at 0 s has a floor to rise from.
    pad = LOOKBACK * HOP + WIN
    x = [0.0] * pad + [float(v) for v in samples]
    diff = [0.0] + [x[i] - x[i - 1] for i in range(1, len(x))]
    csum = list(accumulate((d * d for d in diff), initial=0.0))
    frames = (len(x) - WIN) // HOP
    level = [10 * math.log10((csum[k * HOP + WIN] - csum[k * HOP]) / WIN + 1.0) for k in range(frames)]
    found: list[float] = []
    last = -REFRACTORY
    for k in range(LOOKBACK, frames):
        before = level[k - LOOKBACK:k]
        if level[k] - min(before) >= RISE_DB and k - last >= REFRACTORY:
            # The onset is where the envelope left the level it held before (its median, so a
            # ringing earlier note does not drag the estimate back) by a few dB.
            base = statistics.median(before) + 3.0
            j = k
            while j > k - WALKBACK and level[j - 1] >= base:
                j -= 1
            found.append((j * HOP + WIN - pad) / rate)
            last = k
    return found


def deviations(chart_sec: list[float], detected: list[float]) -> list[float]:
    out = []
    for t in chart_sec:
        best = min(detected, key=lambda o: abs(o - t), default=None)
        if best is not None and abs(best - t) * 1000 <= SEARCH_MS:
            out.append((best - t) * 1000)
    return out


def click(rate: int = RATE) -> list[float]:
    return [math.sin(2 * math.pi * 3000 * i / rate) * math.exp(-i / (0.0015 * rate)) for i in range(int(0.006 * rate))]


def locate_clicks(samples: array, times: list[float], template: list[float]) -> list[float]:
    """Matched filter around each expected click; returns the found times."""
    found = []
    span = int(0.02 * RATE)
    for t in times:
        centre = round(t * RATE)
        best, best_lag = -1.0, 0
        for lag in range(-span, span + 1):
            start = centre + lag
            if start < 0 or start + len(template) > len(samples):
                continue
            c = sum(template[i] * samples[start + i] for i in range(0, len(template), 2))
            if c > best:
                best, best_lag = c, lag
        found.append((centre + best_lag) / RATE)
    return found


def summary(devs: list[float]) -> dict:
    if not devs:
        return {"matched": 0}
    a = sorted(abs(d) for d in devs)
    return {
        "matched": len(devs),
        "mean_ms": round(statistics.fmean(devs), 2),
        "median_ms": round(statistics.median(devs), 2),
        "p90_abs_ms": round(a[int(0.9 * (len(a) - 1))], 2),
        "max_abs_ms": round(a[-1], 2),
        "within_10ms": round(sum(1 for d in a if d <= LIMIT_MS) / len(a), 3),
    }


def check(sid: str) -> tuple[bool, dict]:
    entries = json.loads((PACK / "json" / f"{sid}.json").read_text(encoding="utf-8"))
    all_times = [e["time"] / 1000 for e in entries if e["time"] / 1000 < SPAN_SEC]
    tiles = [e["time"] / 1000 for e in entries if e["pressKey"] in TILE_KINDS and e["time"] / 1000 < SPAN_SEC - 0.1]
    mp3 = str(PACK / "bgm" / f"{sid}.mp3")
    _, music = mp3dec.decode(mp3, gapless=True)
    music = music[:int(SPAN_SEC * RATE)]
    detected = onsets(music)
    result = {"tiles": len(tiles), "onsets": len(detected), "music_vs_chart": summary(deviations(tiles, detected))}

    # Mix the clicks in, round-trip through the encoder and find them again.
    tpl = click()
    mix = array("h", music)
    for t in sorted(set(all_times)):
        base = round(t * RATE)
        for i, v in enumerate(tpl):
            if base + i < len(mix):
                mix[base + i] = max(-32768, min(32767, int(mix[base + i] * 0.7 + v * 12000)))
    WORK.mkdir(parents=True, exist_ok=True)
    wav = WORK / f"{sid}-ticks.wav"
    with wave.open(str(wav), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(mix.tobytes())
    mixed_mp3 = WORK / f"{sid}-ticks.mp3"
    subprocess.run(LAME + [str(wav), str(mixed_mp3)], check=True)
    _, mixed = mp3dec.decode(str(mixed_mp3), gapless=True)
    clicks = locate_clicks(mixed, tiles, tpl)
    result["clicks_vs_chart"] = summary([(c - t) * 1000 for c, t in zip(clicks, tiles)])
    result["onsets_vs_clicks"] = summary(deviations(clicks, detected))

    _, raw = mp3dec.decode(mp3, gapless=False)
    result["control_no_gapless"] = summary(deviations(tiles, onsets(raw[:int(SPAN_SEC * RATE)])))

    ok = all(result[k].get("matched", 0) >= 0.8 * len(tiles)
             and abs(result[k]["median_ms"]) <= LIMIT_MS and result[k]["p90_abs_ms"] <= LIMIT_MS
             for k in ("music_vs_chart", "clicks_vs_chart", "onsets_vs_clicks"))
    return ok, result


def main() -> int:
    ids = sys.argv[1:] or ["EN108", "EN079", "EN126"]
    failed = False
    for sid in ids:
        ok, result = check(sid)
        failed |= not ok
        print(f"{sid}: {'ok' if ok else 'FAIL'} {json.dumps(result, ensure_ascii=False)}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
