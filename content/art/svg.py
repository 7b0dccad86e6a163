"""Small helpers for drawing the pack's pictures as SVG and rasterising them with rsvg-convert."""
import colorsys
import hashlib
import pathlib
import subprocess
from xml.sax.saxutils import escape

# Fonts are resolved by fontconfig from Debian's Noto packages; nothing is copied into the repo.
SANS = "Noto Sans, Noto Sans CJK SC, Noto Sans Thai, sans-serif"
SERIF = "Noto Serif CJK SC, Noto Serif, serif"
MUSIC = "Noto Music"

written = []


def render(svg_text, out, width=None, height=None):
    """Rasterise svg_text (a complete <svg> document) to the PNG file out."""
    out = pathlib.Path(out)
    out.parent.mkdir(parents=True, exist_ok=True)
    cmd = ["rsvg-convert", "-f", "png"]
    if width:
        cmd += ["-w", str(width)]
    if height:
        cmd += ["-h", str(height)]
    cmd += ["-o", str(out)]
    subprocess.run(cmd, input=svg_text.encode("utf-8"), check=True)
    written.append(out)
    return out


def render_file(svg_path, out, width, height):
    out = pathlib.Path(out)
    out.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "-f", "png", "-w", str(width), "-h", str(height),
                    "-o", str(out), str(svg_path)], check=True)
    written.append(out)
    return out


def doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>')


def text(x, y, s, size, fill="#fff", family=SANS, weight="bold", anchor="middle", extra=""):
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}" {extra}>{escape(s)}</text>')


def rgb(c, a=None):
    r, g, b = (max(0, min(255, int(round(v)))) for v in c[:3])
    return f"#{r:02x}{g:02x}{b:02x}"


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1[:3], c2[:3]))


def hsl(h, s, l):
    r, g, b = colorsys.hls_to_rgb((h % 360) / 360.0, l, s)
    return (r * 255, g * 255, b * 255)


def seed(name):
    """A stable number from a name (same on every machine and run)."""
    return int.from_bytes(hashlib.sha256(name.encode("utf-8")).digest()[:8], "big")


class Rand:
    """Deterministic generator (xorshift) so every build draws the same shapes."""

    def __init__(self, name):
        self.s = seed(name) or 1

    def next(self):
        x = self.s
        x ^= (x << 13) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 7
        x ^= (x << 17) & 0xFFFFFFFFFFFFFFFF
        self.s = x
        return x

    def uniform(self, a, b):
        return a + (b - a) * (self.next() % 1_000_000) / 1_000_000

    def choice(self, seq):
        return seq[self.next() % len(seq)]


def star_path(cx, cy, r_out, r_in, points=5, rot=-90):
    import math
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append(f"{cx + r * math.cos(a):.2f},{cy + r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"
