"""Unit tests of the art and texts generators (python3 -m unittest)."""
import hashlib
import pathlib
import struct
import sys
import tempfile
import unittest
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "content" / "art"))
sys.path.insert(0, str(ROOT / "content" / "texts"))
import build_board  # noqa: E402
import build_texts  # noqa: E402
import png_rgba  # noqa: E402


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)


def filtered_rows(pixels, width, ftypes):
    """Encode RGB rows with the given PNG filter per row (the encoder side of _unfilter)."""
    bpp, stride = 3, width * 3
    out, prev = b"", bytes(stride)
    for y, ft in enumerate(ftypes):
        line = pixels[y * stride:(y + 1) * stride]
        enc = bytearray(stride)
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 0:
                pred = 0
            elif ft == 1:
                pred = a
            elif ft == 2:
                pred = b
            elif ft == 3:
                pred = (a + b) >> 1
            else:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            enc[i] = (line[i] - pred) & 0xFF
        out += bytes([ft]) + bytes(enc)
        prev = line
    return out


def decode_rgba(path):
    data = pathlib.Path(path).read_bytes()
    chunks = list(png_rgba._chunks(data))
    w, h, depth, colour = struct.unpack(">IIBB", chunks[0][1][:10])
    raw = zlib.decompress(b"".join(p for k, p in chunks if k == b"IDAT"))
    return (w, h, depth, colour), png_rgba._unfilter(raw, w, h, 4)


class PngRgbaTest(unittest.TestCase):
    def test_every_filter_kind_keeps_the_pixels_and_adds_opaque_alpha(self):
        w, h = 32, 30
        # pseudo-random bytes with flat runs, so every predictor (and Paeth's ties) is exercised
        noise = b"".join(hashlib.sha256(b"png%d" % i).digest() for i in range(w * h * 3 // 32 + 1))
        pixels = bytes(noise[i] if (i // 6) % 3 else 128 for i in range(w * h * 3))
        png = (png_rgba.SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(filtered_rows(pixels, w, [0, 1, 2, 3, 4, 4] * 5)))
               + chunk(b"IEND", b""))
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / "t.png"
            path.write_bytes(png)
            self.assertTrue(png_rgba.ensure_rgba(path))
            header, rgba = decode_rgba(path)
            self.assertEqual(header, (w, h, 8, 6))
            self.assertEqual(bytes(rgba[0::4]), pixels[0::3])
            self.assertEqual(bytes(rgba[1::4]), pixels[1::3])
            self.assertEqual(bytes(rgba[2::4]), pixels[2::3])
            self.assertEqual(set(rgba[3::4]), {255})
            self.assertFalse(png_rgba.ensure_rgba(path), "an RGBA file is left alone")

    def test_layouts_it_cannot_convert_are_refused(self):
        grey = (png_rgba.SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"\x00\x00")) + chunk(b"IEND", b""))
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / "g.png"
            path.write_bytes(grey)
            with self.assertRaises(ValueError):
                png_rgba.ensure_rgba(path)


class BoardEncodingTest(unittest.TestCase):
    def test_wire_form_of_user_info(self):
        empty = {"UserID": "", "UserName": "", "TotalPoint": 0, "MonthPoint": 0, "WeekPoint": 0,
                 "Datetime": "", "Country": "", "Head": "", "IsVIP": False}
        cases = [
            ({}, b""),                                   # all defaults: zero bytes
            ({"MonthPoint": 5}, b"\x20\x05"),            # field 4 carries the month points
            ({"WeekPoint": 300}, b"\x28\xac\x02"),       # field 5, two-byte varint
            ({"IsVIP": True}, b"\x48\x01"),
            ({"Country": "BR"}, b"\x3a\x02BR"),
            ({"UserName": "星"}, b"\x12\x03" + "星".encode()),
        ]
        for change, wire in cases:
            with self.subTest(change=change):
                self.assertEqual(build_board.user_info({**empty, **change}), wire)

    def test_negative_int32_takes_ten_bytes(self):
        self.assertEqual(len(build_board.varint(-1)), 10)
        self.assertEqual(build_board.field_varint(3, -2)[:1], b"\x18")

    def test_boards_are_ordered_by_their_own_points(self):
        users = build_board.players(["EN001", "EN002"])
        self.assertEqual(len({u["UserID"] for u in users}), len(users))
        for u in users:
            self.assertGreaterEqual(u["TotalPoint"], u["MonthPoint"])
            self.assertGreaterEqual(u["MonthPoint"], u["WeekPoint"])
            self.assertIn(u["Head"], ["EN001", "EN002"])


class TablesTest(unittest.TestCase):
    def test_indexes_map_keys_to_their_rows(self):
        t = build_texts.table([{"Id": 7, "Name": "b"}, {"Id": 3, "Name": "a"}])
        self.assertEqual(t["IntKeys"], {"id": {"7": 0, "3": 1}})
        self.assertEqual(t["StringKeys"], {"name": {"b": 0, "a": 1}})

    def test_duplicate_keys_stop_the_build(self):
        for rows in ([{"Id": 1, "Name": "a"}, {"Id": 1, "Name": "b"}],
                     [{"Id": 1, "Name": "a"}, {"Id": 2, "Name": "a"}]):
            with self.subTest(rows=rows), self.assertRaises(SystemExit):
                build_texts.table(rows)

    def test_blocked_words_have_no_empty_entry(self):
        words = build_texts.blocked_words()
        pieces = words.split("\n")
        self.assertNotIn("", pieces)
        self.assertFalse(any(p.startswith("#") or "\r" in p for p in pieces))

    def test_every_interface_text_has_eleven_languages(self):
        rows = build_texts.read_ui_texts()
        self.assertGreater(len(rows), 50)
        for key, texts in rows:
            self.assertEqual(list(texts), build_texts.LANGUAGES, key)


if __name__ == "__main__":
    unittest.main()
