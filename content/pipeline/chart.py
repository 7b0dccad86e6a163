"""Chart builder: melody notes of a parsed MIDI file -> chart entries.

Chart times are milliseconds from the first sample of the audio clip; the game's
parser adds its own 2000 ms lead-in, so none is written here.

The game derives its scroll speed from the smallest gap between playable entries
(one short-tile height per smallest gap), so the builder thins the melody to a
per-song floor (`min_gap_ms`) and checks the result with the same gap rule.
"""
from __future__ import annotations

from dataclasses import dataclass
from fractions import Fraction

import smf

DOWNBEAT_VELOCITY = 100  # abc2midi's default accent on the first note of a bar is 105
LONG_MIN_SEC = Fraction(3, 4)
LONG_MIN_GAPS = Fraction(8, 5)  # a long tile must outlast 1.6 smallest gaps


@dataclass
class Event:
    on: Fraction
    off: Fraction
    pitches: tuple[int, ...]
    velocity: int


def ms(sec: Fraction) -> float:
    return round(float(sec * 1000), 3)


def melody_events(song: smf.Song, channel: int = 0) -> list[Event]:
    """Group the melody channel's notes by onset tick (a chord is one event)."""
    events: list[Event] = []
    by_tick: dict[int, list[smf.Note]] = {}
    for n in song.notes:
        if n.channel == channel:
            by_tick.setdefault(n.on_tick, []).append(n)
    for tick in sorted(by_tick):
        group = by_tick[tick]
        events.append(Event(group[0].on_sec, max(n.off_sec for n in group),
                            tuple(sorted(n.pitch for n in group)), max(n.velocity for n in group)))
    return events


def thin(events: list[Event], min_gap: Fraction) -> list[Event]:
    """Keep an event only when it starts at least min_gap after the last kept one."""
    # Within 5 % of the floor counts as meeting it, so a floor just above a note grid
    # does not halve the chart.
    floor = min_gap * Fraction(19, 20)
    kept: list[Event] = []
    for e in events:
        if not kept or e.on - kept[-1].on >= floor:
            kept.append(e)
        elif e.velocity > kept[-1].velocity and (len(kept) < 2 or e.on - kept[-2].on >= floor):
            kept[-1] = e  # an accented note wins over the weaker one just before it
    return kept


def build(song: smf.Song, min_gap_ms: int, duration: Fraction) -> list[dict]:
    min_gap = Fraction(min_gap_ms, 1000)
    events = thin(melody_events(song), min_gap)
    if len(events) < 2:
        raise ValueError("melody too short for a chart")
    n = len(events)
    # A long tile is a note held clearly longer than the song's usual step, not just any slow note.
    steps = sorted(b.on - a.on for a, b in zip(events, events[1:]))
    long_min = max(LONG_MIN_SEC, min_gap * LONG_MIN_GAPS, steps[len(steps) // 2] * Fraction(3, 2))
    # Climax: from the first downbeat after 60 % of the song to the last tile before 92 %.
    climax_start = next((i for i, e in enumerate(events)
                         if e.on >= duration * Fraction(3, 5) and e.velocity >= DOWNBEAT_VELOCITY), None)
    climax_end = max((i for i, e in enumerate(events) if e.on <= duration * Fraction(23, 25)), default=None)
    if climax_start is not None and (climax_end is None or climax_end <= climax_start):
        climax_start = None

    entries: list[dict] = []
    downbeats = 0
    sp_done = 0
    for i, e in enumerate(events):
        nxt = events[i + 1].on if i + 1 < n else None
        hold = e.off - e.on
        long_ok = hold >= long_min
        is_downbeat = e.velocity >= DOWNBEAT_VELOCITY
        if i == climax_start:
            entries.append({"time": ms(e.on), "pressKey": "startHigh"})
        if long_ok:
            end = e.off
            if nxt is not None and (nxt - end < min_gap or end > nxt):
                end = nxt  # a zero gap is not a gap for the tempo rule; a short one would be
            double = i == n - 1 or (i == climax_start)
            entries.append({"time": ms(e.on), "pressKey": "tag03" if double else "tag01"})
            entries.append({"time": ms(end), "pressKey": "tag04" if double else "tag02"})
        else:
            kind = "light"
            if i == 0:
                pass  # the first tile of a song is a single one
            elif len(e.pitches) > 1:
                kind = "heavy"
            elif is_downbeat:
                if downbeats % 2 == 0:
                    kind = "heavy"
            if kind == "heavy" and sp_done < 2 and (i == climax_start or (sp_done == 0 and e.on >= duration / 3)):
                kind = "SPheavy"
                sp_done += 1
            entries.append({"time": ms(e.on), "pressKey": kind})
        if is_downbeat:
            downbeats += 1
        if i == climax_end and climax_start is not None:
            entries.append({"time": entries[-1]["time"], "pressKey": "endHigh"})
    return entries


def min_time_count(times_kinds: list[tuple[float, str]]) -> float:
    """The game's smallest-gap rule, on chart times (lead-in does not change gaps)."""
    if len(times_kinds) < 2:
        raise ValueError("need two entries")
    m = times_kinds[1][0] - times_kinds[0][0]
    if m < 1:
        m = 100000.0
    c = 0
    count = len(times_kinds)
    while c < count - 1:
        f = c
        while f < count and times_kinds[f][1] == "tag01":
            f += 1
        t = f + 1
        while t < count and times_kinds[t][1] in ("startHigh", "endHigh", "tag02"):
            t += 1
        if f >= count or t >= count:
            break
        g = times_kinds[t][0] - times_kinds[f][0]
        if 1 < g <= m:
            m = g
        c = t
    return m


def parsed_order(entries: list[dict]) -> list[tuple[float, str]]:
    """The entry list as the game's parser leaves it (startHigh moved before a same-time tile)."""
    out: list[tuple[float, str]] = []
    prev = (0.0, "")
    for e in entries:
        t, k = e["time"] + 2000.0, e["pressKey"]
        if t == prev[0] and k == "light" and prev[1] == "heavy":
            continue
        if k == "startHigh" and out and out[-1][0] >= t:
            out.insert(len(out) - 1, (t, k))
            prev = out[-1]
        else:
            out.append((t, k))
            prev = (t, k)
    return out


def tiles(entries: list[dict]) -> int:
    return sum(1 for e in entries if e["pressKey"] in ("light", "heavy", "SPheavy", "tag01", "tag03"))
