#!/usr/bin/env python3
"""Writes the built-in board file resources/billboardData.bytes: one serialised BillboardData
(PianoBillboardHttpData.proto) with the all-time, month and week boards.

The players are invented (names from syllables of several languages, countries from the flag
set, avatars from the song ids); the points follow a smooth curve from the top player down,
so a new player climbs the boards within the first songs. Encoded here with the protobuf wire
format by hand (proto3: default values are not written, fields in number order), so the
build needs nothing beyond the standard library. Same inputs give the same bytes.
"""
import hashlib
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
OUT = REPO / "content" / "pack" / "resources" / "billboardData.bytes"
PLAYERS = 150
UPDATE_TIME = "2026-12-21 00:00:00"

FIRST = ["Lua", "Minh", "Kai", "Sofia", "Jonas", "Ayse", "Somchai", "Dima", "Luca", "Chloe", "Mateo",
         "Hana", "Yuki", "Lin", "Emre", "Nadia", "Pedro", "Ana", "Thao", "Felix", "Ines", "Olek", "Mei",
         "Rafa", "Noor", "Tariq", "Elif", "Kim", "Joon", "Bea", "Ivo", "Zoe", "Arjun", "Priya", "Omar"]
SECOND = ["Piano", "Keys", "Tempo", "Melody", "Star", "Beat", "Note", "Chord", "Rhythm", "Tiles", "Sonata",
          "Forte", "Allegro", "Octave", "Dolce", "Canon", "Waltz", "Rondo", "Lento", "Vivace"]
CJK = ["星空", "琴键", "小鱼", "月光", "音符", "晨曦", "清风", "白鹭", "ピアノ", "さくら", "별빛", "하늘"]
COUNTRIES = ["US", "BR", "MX", "VN", "DE", "FR", "IT", "RU", "TR", "TH", "PH", "JP", "KR", "CN", "ID",
             "IN", "ES", "GB", "CA", "AR", "PL", "UA", "EG", "NG", "SA", "AU", "CO", "PE", "CL", "MY"]


def varint(n):
    if n < 0:
        n += 1 << 64  # int32 negatives take ten bytes
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        out.append(b | (0x80 if n else 0))
        if not n:
            return bytes(out)


def field_varint(number, value):
    return b"" if not value else varint(number << 3) + varint(int(value))


def field_bytes(number, payload):
    if isinstance(payload, str):
        payload = payload.encode("utf-8")
    return b"" if not payload else varint((number << 3) | 2) + varint(len(payload)) + payload


def user_info(u):
    return (field_bytes(1, u["UserID"]) + field_bytes(2, u["UserName"]) + field_varint(3, u["TotalPoint"])
            + field_varint(4, u["MonthPoint"]) + field_varint(5, u["WeekPoint"]) + field_bytes(6, u["Datetime"])
            + field_bytes(7, u["Country"]) + field_bytes(8, u["Head"]) + field_varint(9, u["IsVIP"]))


def board(users, ranges):
    # Sub-messages are written even when empty: an empty entry still has to read as present.
    out = b"".join(varint((1 << 3) | 2) + varint(len(r)) + r
                   for r in (field_varint(1, p) + field_varint(2, c) for p, c in ranges))
    for u in users:
        payload = user_info(u)
        out += varint((2 << 3) | 2) + varint(len(payload)) + payload
    return out


def sub(number, payload):
    return varint((number << 3) | 2) + varint(len(payload)) + payload


def pick(h, seq, i):
    return seq[h[i] % len(seq)]


def players(song_ids):
    out = []
    for i in range(PLAYERS):
        h = hashlib.sha256(f"player-{i}".encode()).digest()
        if h[0] % 5 == 0:
            name = pick(h, CJK, 1) + pick(h, CJK, 2)
        else:
            name = pick(h, FIRST, 1) + pick(h, SECOND, 2)
        if h[3] % 3 == 0:
            name += str(h[4] % 100)
        # a smooth fall from the top player, with a little noise that keeps the order
        total = int(96000 * (0.972 ** i)) + h[5] % 40
        month = int(total * (0.18 + (h[6] % 30) / 100))
        week = int(month * (0.2 + (h[7] % 40) / 100))
        out.append({
            "UserID": h[8:16].hex(), "UserName": name, "TotalPoint": total, "MonthPoint": month,
            "WeekPoint": week, "Datetime": "2026-12-2" + str(h[9] % 2), "Country": pick(h, COUNTRIES, 10),
            "Head": pick(h, song_ids, 11) if song_ids else "", "IsVIP": False,
        })
    return out


def ranges_for(users, key):
    # points threshold -> percentage of players at or above it, in steps of 10 %
    pts = sorted((u[key] for u in users), reverse=True)
    return [(pts[min(len(pts) - 1, len(pts) * p // 100)], p) for p in range(10, 101, 10)]


def main():
    songs = json.loads((REPO / "content" / "songs" / "songs.json").read_text(encoding="utf-8"))["songs"]
    ids = [s["id"] for s in songs]
    users = players(ids)
    total = sorted(users, key=lambda u: -u["TotalPoint"])
    month = sorted(users, key=lambda u: -u["MonthPoint"])
    week = sorted(users, key=lambda u: -u["WeekPoint"])
    data = (sub(1, board(total, ranges_for(users, "TotalPoint")))
            + sub(2, board(month, ranges_for(users, "MonthPoint")))
            + sub(3, board(week, ranges_for(users, "WeekPoint")))
            + field_bytes(4, UPDATE_TIME))
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(data)
    print(f"build_board: {len(users)} players on three boards, {len(data)} bytes")


if __name__ == "__main__":
    main()
