"""Standard MIDI File reader: tracks, tempo map and notes with times in seconds.

Only what the chart builder needs: note on/off per track and channel, tempo and
time-signature meta events. Times are exact fractions of the tick grid converted
through the tempo map, so chart entries land on the same instants the synthesiser
plays.
"""
from __future__ import annotations

import struct
from dataclasses import dataclass, field
from fractions import Fraction


@dataclass
class Note:
    track: int
    channel: int
    pitch: int
    velocity: int
    on_tick: int
    off_tick: int
    on_sec: Fraction = Fraction(0)
    off_sec: Fraction = Fraction(0)


@dataclass
class Song:
    division: int
    tempos: list[tuple[int, int]] = field(default_factory=list)  # (tick, microseconds per quarter)
    time_signatures: list[tuple[int, int, int]] = field(default_factory=list)  # (tick, num, den)
    notes: list[Note] = field(default_factory=list)
    programs: dict[int, int] = field(default_factory=dict)  # channel -> first program
    end_tick: int = 0

    def seconds(self, tick: int) -> Fraction:
        """Tick to seconds through the tempo map (default 120 bpm before the first tempo)."""
        sec = Fraction(0)
        last_tick, tempo = 0, 500000
        for t, us in self.tempos:
            if t >= tick:
                break
            sec += Fraction((t - last_tick) * tempo, self.division * 1_000_000)
            last_tick, tempo = t, us
        return sec + Fraction((tick - last_tick) * tempo, self.division * 1_000_000)


def _varlen(data: bytes, pos: int) -> tuple[int, int]:
    value = 0
    while True:
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos


def parse(data: bytes) -> Song:
    if data[:4] != b"MThd":
        raise ValueError("not a standard MIDI file")
    hlen, fmt, ntracks, division = struct.unpack(">IHHH", data[4:14])
    if division & 0x8000:
        raise ValueError("SMPTE time division is not supported")
    song = Song(division=division)
    pos = 8 + hlen
    for track in range(ntracks):
        if data[pos:pos + 4] != b"MTrk":
            raise ValueError(f"track {track}: missing MTrk")
        (length,) = struct.unpack(">I", data[pos + 4:pos + 8])
        pos = _parse_track(song, track, data, pos + 8, pos + 8 + length)
    song.tempos.sort(key=lambda x: x[0])
    for n in song.notes:
        n.on_sec = song.seconds(n.on_tick)
        n.off_sec = song.seconds(n.off_tick)
    song.notes.sort(key=lambda n: (n.on_tick, n.track, n.channel, n.pitch))
    return song


def _parse_track(song: Song, track: int, data: bytes, pos: int, end: int) -> int:
    tick = 0
    status = 0
    open_notes: dict[tuple[int, int], list[tuple[int, int]]] = {}
    while pos < end:
        delta, pos = _varlen(data, pos)
        tick += delta
        b = data[pos]
        if b & 0x80:
            status = b
            pos += 1
        elif status == 0:
            raise ValueError(f"track {track}: running status without a status byte")
        if status == 0xFF:
            kind = data[pos]
            length, pos = _varlen(data, pos + 1)
            body = data[pos:pos + length]
            pos += length
            if kind == 0x51 and length == 3:
                song.tempos.append((tick, int.from_bytes(body, "big")))
            elif kind == 0x58 and length >= 2:
                song.time_signatures.append((tick, body[0], 1 << body[1]))
            elif kind == 0x2F:
                break
            status = 0  # meta events cancel running status
            continue
        if status in (0xF0, 0xF7):
            length, pos = _varlen(data, pos)
            pos += length
            status = 0
            continue
        kind, channel = status & 0xF0, status & 0x0F
        if kind in (0xC0, 0xD0):
            if kind == 0xC0:
                song.programs.setdefault(channel, data[pos])
            pos += 1
            continue
        a, v = data[pos], data[pos + 1]
        pos += 2
        if kind == 0x90 and v > 0:
            open_notes.setdefault((channel, a), []).append((tick, v))
        elif kind == 0x80 or (kind == 0x90 and v == 0):
            stack = open_notes.get((channel, a))
            if stack:
                on_tick, vel = stack.pop(0)
                song.notes.append(Note(track, channel, a, vel, on_tick, tick))
    song.end_tick = max(song.end_tick, tick)
    for (channel, pitch), stack in open_notes.items():
        for on_tick, vel in stack:  # unterminated notes end with the track
            song.notes.append(Note(track, channel, pitch, vel, on_tick, tick))
    return end
