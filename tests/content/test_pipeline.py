"""Unit tests of the content pipeline's MIDI reader and chart builder (python3 -m unittest)."""
from __future__ import annotations

import struct
import sys
import unittest
from fractions import Fraction
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "content" / "pipeline"))
import chart  # noqa: E402
import smf  # noqa: E402


def varlen(v: int) -> bytes:
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def track(events: list[tuple[int, bytes]]) -> bytes:
    body = b"".join(varlen(d) + e for d, e in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf_file(tracks: list[bytes], division: int = 480) -> bytes:
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division) + b"".join(tracks)


def tempo(us: int) -> bytes:
    return b"\xff\x51\x03" + us.to_bytes(3, "big")


class MidiReaderTest(unittest.TestCase):
    def test_tempo_map_and_running_status(self):
        # 120 bpm for one quarter, then 60 bpm: a note at tick 960 sits at 0.5 + 1.0 s.
        meta = track([(0, tempo(500000)), (480, tempo(1000000))])
        notes = track([
            (0, b"\x90\x3c\x64"),      # on C4 at 0
            (480, b"\x3c\x00"),        # running status, velocity 0 = off at 480
            (480, b"\x3e\x50"),        # on D4 at 960
            (240, b"\x80\x3e\x00"),    # off at 1200
        ])
        song = smf.parse(smf_file([meta, notes]))
        got = [(n.pitch, n.velocity, n.on_sec, n.off_sec) for n in song.notes]
        self.assertEqual(got, [(60, 100, Fraction(0), Fraction(1, 2)),
                               (62, 80, Fraction(3, 2), Fraction(2))])

    def test_rejects_non_midi(self):
        with self.assertRaises(ValueError):
            smf.parse(b"RIFF0000WAVE")


class TempoRuleTest(unittest.TestCase):
    # (chart entries as (ms, kind), expected smallest gap in ms)
    CASES = [
        ([(0, "light"), (250, "light"), (250, "light"), (600, "light")], 250.0),
        ([(0, "light"), (500, "tag01"), (1500, "tag02"), (1700, "light")], 200.0),
        ([(0, "light"), (0.5, "light")], 100000.0),
        ([(0, "light"), (400, "light"), (400, "startHigh"), (700, "light")], 300.0),
    ]

    def test_cases(self):
        for entries, want in self.CASES:
            with self.subTest(entries=entries):
                self.assertEqual(chart.min_time_count([(float(t), k) for t, k in entries]), want)

    def test_parser_order(self):
        heavy_light = [{"time": 500, "pressKey": "heavy"}, {"time": 500, "pressKey": "light"}]
        self.assertEqual(chart.parsed_order(heavy_light), [(2500.0, "heavy")])
        marker = [{"time": 1000, "pressKey": "light"}, {"time": 1000, "pressKey": "startHigh"}]
        self.assertEqual(chart.parsed_order(marker), [(3000.0, "startHigh"), (3000.0, "light")])


def melody(notes: list[tuple[int, int, int, int]], us_per_quarter: int = 500000) -> smf.Song:
    """notes: (on tick, off tick, pitch, velocity) on channel 0 at 480 ticks a quarter."""
    events = []
    for on, off, pitch, vel in notes:
        events.append((on, 0x90, pitch, vel))
        events.append((off, 0x80, pitch, 0))
    events.sort(key=lambda e: (e[0], e[1] == 0x90))
    now, body = 0, []
    for tick, st, p, v in events:
        body.append((tick - now, bytes([st, p, v])))
        now = tick
    return smf.parse(smf_file([track([(0, tempo(us_per_quarter))]), track(body)]))


class ChartBuilderTest(unittest.TestCase):
    def test_thinning_keeps_the_floor_and_prefers_accents(self):
        # Eighths at 120 bpm (250 ms) with a 400 ms floor: the downbeats (velocity 105) stay.
        notes = [(i * 240, i * 240 + 230, 60 + i % 5, 105 if i % 4 == 0 else 80) for i in range(32)]
        entries = chart.build(melody(notes), 400, Fraction(8))
        tiles = [e["time"] for e in entries if e["pressKey"] in ("light", "heavy", "SPheavy", "tag01", "tag03")]
        gaps = [b - a for a, b in zip(tiles, tiles[1:])]
        self.assertGreaterEqual(min(gaps), 380.0)
        for downbeat in range(0, 8000, 1000):
            self.assertIn(float(downbeat), tiles)

    def test_long_note_ends_on_next_onset_when_the_gap_would_be_short(self):
        # A 2-beat note (1 s) released 100 ms before the next note, floor 300 ms:
        # the tile must end exactly on the next onset, never 100 ms before it.
        notes = [(0, 480, 60, 105), (480, 1392, 62, 80), (1440, 1900, 64, 105), (1920, 2400, 65, 80)]
        entries = chart.build(melody(notes), 300, Fraction(5, 2))
        kinds = [(e["time"], e["pressKey"]) for e in entries if e["pressKey"] not in ("startHigh", "endHigh")]
        self.assertIn((500.0, "tag01"), kinds)
        self.assertIn((1500.0, "tag02"), kinds)
        self.assertGreaterEqual(chart.min_time_count(chart.parsed_order(entries)), 300.0)

    def test_chart_never_starts_with_a_marker_and_closes_long_tiles(self):
        notes = [(i * 480, i * 480 + 900 if i % 3 == 0 else i * 480 + 400, 60, 105 if i % 2 == 0 else 80)
                 for i in range(40)]
        entries = chart.build(melody(notes), 450, Fraction(20))
        kinds = [e["pressKey"] for e in entries]
        self.assertNotIn(kinds[0], ("startHigh", "endHigh"))
        for i, k in enumerate(kinds):
            if k in ("tag01", "tag03"):
                self.assertEqual(kinds[i + 1], "tag02" if k == "tag01" else "tag04")
        self.assertEqual(kinds.count("startHigh"), 1)
        self.assertEqual(kinds.count("endHigh"), 1)
        self.assertLess(kinds.index("startHigh"), kinds.index("endHigh"))


if __name__ == "__main__":
    unittest.main()
