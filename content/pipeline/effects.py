"""Effect sounds: one short clip per sound-effect name, played on General MIDI voices.

Each effect is a few notes written as a one-track MIDI file, rendered with the same
synthesiser settings as the songs and cut to a fixed length.
"""
from __future__ import annotations

import json
import struct
import subprocess
from pathlib import Path

DIVISION = 480  # ticks per quarter; tempo 120 bpm -> 960 ticks a second

# name -> (GM program, [(start sec, duration sec, pitch, velocity)], clip length sec)
EFFECTS: dict[str, tuple[int, list[tuple[float, float, int, int]], float]] = {
    "返回": (11, [(0.0, 0.12, 76, 90), (0.08, 0.2, 69, 80)], 0.45),            # back: vibraphone, falling
    "复活倒计时": (13, [(0.0, 0.15, 84, 100)], 0.4),                           # countdown tick: xylophone
    "功能切换": (115, [(0.0, 0.05, 72, 90)], 0.2),                              # switch: woodblock
    "开始按钮": (9, [(0.0, 0.2, 72, 100), (0.07, 0.2, 76, 100), (0.14, 0.4, 79, 110)], 0.8),  # start
    "胜利结算": (61, [(0.0, 0.25, 60, 100), (0.16, 0.25, 64, 100), (0.32, 0.25, 67, 105),
                     (0.48, 1.1, 72, 115), (0.48, 1.1, 64, 90), (0.48, 1.1, 67, 90)], 2.0),  # victory: brass
    "失败红色琴键": (0, [(0.0, 0.35, 40, 110), (0.0, 0.35, 41, 110), (0.0, 0.35, 46, 100)], 0.6),  # wrong key
    "失败结算": (0, [(0.0, 0.35, 67, 90), (0.3, 0.35, 63, 90), (0.6, 0.9, 60, 95), (0.6, 0.9, 55, 80)], 1.9),
    "金币获得": (10, [(0.0, 0.1, 83, 100), (0.07, 0.3, 88, 110)], 0.6),          # coin get: music box
    "金币收集": (9, [(0.0, 0.15, 96, 100)], 0.4),                                # coin collect: glockenspiel
    "金币出现": (8, [(i * 0.05, 0.2, p, 95) for i, p in enumerate((84, 88, 91, 96, 100))], 0.8),
    "奖励进度积累": (8, [(i * 0.06, 0.15, 72 + 2 * i, 90) for i in range(6)], 0.7),
    "绿点点亮叮": (14, [(0.0, 0.5, 88, 110)], 1.0),                              # dot lights: tubular bell
}


def _varlen(v: int) -> bytes:
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def midi_bytes(program: int, notes: list[tuple[float, float, int, int]]) -> bytes:
    ticks_per_sec = DIVISION * 2
    events: list[tuple[int, int, bytes]] = []
    for start, dur, pitch, vel in notes:
        on = round(start * ticks_per_sec)
        events.append((on, 1, bytes([0x90, pitch, vel])))
        events.append((on + round(dur * ticks_per_sec), 0, bytes([0x80, pitch, 0])))
    events.sort(key=lambda e: (e[0], e[1]))
    body = b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big") + b"\x00" + bytes([0xC0, program])
    now = 0
    for tick, _, data in events:
        body += _varlen(tick - now) + data
        now = tick
    body += b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, DIVISION) + b"MTrk" + struct.pack(">I", len(body)) + body


def build(out_dir: Path, work: Path, fluid: list[str], lame: list[str], sound_font: Path) -> None:
    out_dir.mkdir(parents=True, exist_ok=True)
    work.mkdir(parents=True, exist_ok=True)
    for i, (name, (program, notes, length)) in enumerate(EFFECTS.items()):
        mid, stereo, mono = work / f"fx{i}.mid", work / f"fx{i}.stereo.wav", work / f"fx{i}.wav"
        mid.write_bytes(midi_bytes(program, notes))
        subprocess.run(fluid + ["-F", str(stereo), str(sound_font), str(mid)], check=True, capture_output=True)
        subprocess.run(["sox", "-D", "-R", str(stereo), "-c", "1", "-b", "16", str(mono), "pad", "0", "2",
                        "trim", "0", f"{length}", "fade", "t", "0", f"{length}", f"{min(0.3, length / 3):.3f}",
                        "gain", "-n", "-3"], check=True, capture_output=True)
        subprocess.run(lame + [str(mono), str(out_dir / f"{name}.mp3")], check=True, capture_output=True)
    (out_dir / "labels.json").write_text(json.dumps({"*": ["Sound"]}) + "\n", encoding="utf-8")
