#!/usr/bin/env python3
"""Draws every picture of the content pack except those of the songs' own pipeline.

Skins (skins.py), song covers, the default cover, hall-row, results-screen and leaderboard
sprites, the miss sprite, banners and category badges, and the country flags from the
flag-icons package (MIT). Everything is drawn as SVG and rasterised by rsvg-convert;
fonts come from Debian's Noto packages through fontconfig.
"""
import json
import multiprocessing
import pathlib
import shutil
import sys

import png_rgba
import skins
from svg import MUSIC, SANS, SERIF, Rand, doc, hsl, mix, render, render_file, rgb, star_path, text, written

HERE = pathlib.Path(__file__).resolve().parent
CONTENT = HERE.parent
PACK = CONTENT / "pack"
RES = PACK / "resources"
FLAGS = HERE / "node_modules" / "flag-icons"
WHITE, BLACK = (255, 255, 255), (0, 0, 0)

COVER = 256     # drawing units of a cover
COVER_PX = 384  # written size: sharp on the results screen's large cover
HALL = RES / "09主界面+搜索"
ROWS = HALL / "歌曲列表"
RESULTS = RES / "15 结算界面"
RANKING = RES / "22排行-切图"


# ---------------------------------------------------------------- covers

def wrap(title, max_chars):
    words, lines, cur = title.split(), [], ""
    for w in words:
        if cur and len(cur) + 1 + len(w) > max_chars:
            lines.append(cur)
            cur = w
        else:
            cur = f"{cur} {w}".strip()
    if cur:
        lines.append(cur)
    return lines


def cover_svg(song):
    sid, title, singer, tab = song["id"], song["title"], song["singer"], song.get("tab", "")
    rnd = Rand("cover-" + sid)
    hue = (int(sid[2:]) * 47 + sum(map(ord, sid[:2])) * 13) % 360
    c1 = hsl(hue, 0.62, 0.42)
    c2 = hsl(hue + rnd.uniform(40, 90), 0.7, 0.28)
    accent = hsl(hue + 180, 0.75, 0.62)
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{rgb(c1)}"/>'
            f'<stop offset="1" stop-color="{rgb(c2)}"/></linearGradient>')
    shapes = []
    if tab == "Classical":
        # staff lines and arcs
        for i in range(5):
            y = 40 + i * 14
            shapes.append(f'<line x1="0" y1="{y}" x2="{COVER}" y2="{y + rnd.uniform(-10, 10):.0f}" stroke="#ffffff" stroke-width="2" opacity="0.35"/>')
        for i in range(3):
            r = rnd.uniform(50, 140)
            shapes.append(f'<circle cx="{rnd.uniform(0, COVER):.0f}" cy="{rnd.uniform(90, COVER):.0f}" r="{r:.0f}" fill="none" stroke="{rgb(accent)}" stroke-width="{rnd.uniform(4, 12):.0f}" opacity="0.45"/>')
        shapes.append(text(200, 92, "𝄞", 72, fill="#ffffff", family=MUSIC, weight="normal", extra='opacity="0.55"'))
    elif tab == "Kids":
        for _ in range(7):
            r = rnd.uniform(12, 40)
            shapes.append(f'<circle cx="{rnd.uniform(0, COVER):.0f}" cy="{rnd.uniform(0, COVER):.0f}" r="{r:.0f}" fill="{rgb(mix(accent, WHITE, rnd.uniform(0, 0.5)))}" opacity="0.55"/>')
        for _ in range(3):
            shapes.append(f'<path d="{star_path(rnd.uniform(20, COVER - 20), rnd.uniform(20, 120), 18, 8)}" fill="#fff59d" opacity="0.8"/>')
    else:
        # folk: woven diamonds
        n = int(rnd.uniform(4, 7))
        step = COVER / n
        for i in range(n + 1):
            for j in range(n + 1):
                if (i + j) % 2:
                    continue
                x, y = i * step, j * step
                shapes.append(f'<path d="M{x:.0f} {y - step / 2:.0f} L{x + step / 2:.0f} {y:.0f} L{x:.0f} {y + step / 2:.0f} L{x - step / 2:.0f} {y:.0f} Z" fill="{rgb(accent)}" opacity="0.28"/>')
    # title band
    lines = wrap(title, 14)
    size = 30 if max(len(l) for l in lines) <= 12 else 26
    if len(lines) > 3:
        lines = wrap(title, 18)[:3]
        size = 22
    band_h = 26 + len(lines) * (size + 6) + 24
    top = COVER - band_h
    body = [f'<rect width="{COVER}" height="{COVER}" fill="url(#g)"/>', *shapes,
            f'<rect x="0" y="{top}" width="{COVER}" height="{band_h}" fill="#000000" opacity="0.45"/>']
    for i, line in enumerate(lines):
        body.append(text(COVER / 2, top + 16 + (i + 1) * (size + 4), line, size, fill="#ffffff"))
    body.append(text(COVER / 2, COVER - 12, singer, 15, fill=rgb(mix(accent, WHITE, 0.5)), weight="normal"))
    body.append(text(16, 26, sid, 14, fill="#ffffff", anchor="start", extra='opacity="0.7"'))
    return doc(COVER, COVER, "".join(body), defs)


def default_cover():
    defs = ('<linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#5b5f70"/>'
            '<stop offset="1" stop-color="#2c2f3a"/></linearGradient>')
    body = (f'<rect width="{COVER}" height="{COVER}" fill="url(#g)"/>'
            f'<circle cx="{COVER / 2}" cy="{COVER / 2}" r="86" fill="#1f2129"/>'
            f'<circle cx="{COVER / 2}" cy="{COVER / 2}" r="86" fill="none" stroke="#8a90a6" stroke-width="3" opacity="0.6"/>'
            f'<circle cx="{COVER / 2}" cy="{COVER / 2}" r="22" fill="#8a90a6"/>'
            + text(COVER / 2, COVER / 2 + 92 + 30, "♪", 40, fill="#c5c9d6", family=MUSIC, weight="normal"))
    return doc(COVER, COVER, body, defs)


# ---------------------------------------------------------------- hall, results, ranking sprites

def star_sprite(size, fill, stroke, glow=False):
    defs = ""
    filt = ""
    if glow:
        defs = ('<filter id="g" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="4" result="b"/>'
                '<feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
        filt = 'filter="url(#g)"'
    c = size / 2
    return doc(size, size, f'<path d="{star_path(c, c + size * 0.04, size * 0.44, size * 0.2)}" fill="{fill}" stroke="{stroke}" '
                           f'stroke-width="{size * 0.05:.1f}" stroke-linejoin="round" {filt}/>', defs)


def row_background(classic):
    w, h = 1000, 200
    if classic:
        defs = ('<linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#3a1c5c"/>'
                '<stop offset="1" stop-color="#1d0f33"/></linearGradient>')
        staff = "".join(f'<line x1="230" y1="{70 + i * 14}" x2="{w - 30}" y2="{70 + i * 14}" stroke="#e6c36a" stroke-width="2" opacity="0.25"/>' for i in range(5))
        body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="28" fill="url(#g)" stroke="#e6c36a" stroke-width="6"/>' + staff
                + text(w - 70, 150, "𝄞", 90, fill="#e6c36a", family=MUSIC, weight="normal", extra='opacity="0.45"'))
        return doc(w, h, body, defs)
    return doc(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="28" fill="#ffffff" opacity="0.92"/>'
                     f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="28" fill="none" stroke="#d0d4e4" stroke-width="4"/>')


def badge(kind):
    w, h = 96, 96
    colours = {"Classical": ("#6a1b9a", "#e1bee7"), "Folk": ("#ef6c00", "#ffe0b2"), "Kids": ("#0288d1", "#b3e5fc")}
    bg, fg = colours[kind]
    if kind == "Classical":
        icon = text(w / 2, 78, "𝄞", 66, fill=fg, family=MUSIC, weight="normal")
    elif kind == "Folk":
        # a guitar: body, sound hole and neck
        icon = (f'<rect x="45" y="14" width="8" height="40" rx="3" fill="{fg}"/>'
                f'<circle cx="49" cy="58" r="18" fill="{fg}"/><circle cx="49" cy="70" r="16" fill="{fg}"/>'
                f'<circle cx="49" cy="63" r="6" fill="{bg}"/>')
    else:
        icon = (f'<ellipse cx="48" cy="40" rx="22" ry="26" fill="{fg}"/>'
                f'<path d="M48 66 L43 74 L53 74 Z" fill="{fg}"/><path d="M48 74 Q 40 82 50 90" stroke="{fg}" stroke-width="3" fill="none"/>')
    return doc(w, h, f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 3}" fill="{bg}" stroke="#ffffff" stroke-width="5"/>' + icon)


def banner(i):
    w, h = 1000, 320
    hues = [210, 320, 150]
    c1, c2 = hsl(hues[i], 0.7, 0.45), hsl(hues[i] + 50, 0.7, 0.25)
    rnd = Rand(f"banner-{i}")
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{rgb(c1)}"/>'
            f'<stop offset="1" stop-color="{rgb(c2)}"/></linearGradient>')
    keys = "".join(f'<rect x="{560 + j * 52}" y="{60 + (j % 3) * 30}" width="40" height="{150 + rnd.uniform(0, 60):.0f}" rx="8" fill="#000000" opacity="0.55"/>' for j in range(8))
    notes = "".join(text(rnd.uniform(40, 520), rnd.uniform(60, 300), "♪♫♬"[j % 3], rnd.uniform(30, 60), fill="#ffffff", family=MUSIC, weight="normal", extra='opacity="0.35"') for j in range(9))
    body = (f'<rect width="{w}" height="{h}" rx="36" fill="url(#g)"/>' + notes + keys
            + text(60, 190, "Cadenza", 92, fill="#ffffff", anchor="start", extra='letter-spacing="3"'))
    return doc(w, h, body, defs)


def medal(n):
    colours = {1: ("#ffd54f", "#ff8f00"), 2: ("#eceff1", "#90a4ae"), 3: ("#ffcc80", "#a1582c")}
    face, rim = colours[n]
    s = 120
    body = (f'<path d="M35 0 L55 0 L70 40 L50 40 Z" fill="#e53935"/><path d="M85 0 L65 0 L50 40 L70 40 Z" fill="#1e88e5"/>'
            f'<circle cx="{s / 2}" cy="72" r="44" fill="{rim}"/><circle cx="{s / 2}" cy="72" r="36" fill="{face}"/>'
            + text(s / 2, 90, str(n), 46, fill=rim))
    return doc(s, s, body)


def button(color, icon):
    w, h = 420, 150
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{rgb(mix(color, WHITE, 0.25))}"/>'
            f'<stop offset="1" stop-color="{rgb(mix(color, BLACK, 0.15))}"/></linearGradient>')
    return doc(w, h, f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="{(h - 12) / 2}" fill="url(#g)" '
                     f'stroke="{rgb(mix(color, BLACK, 0.35))}" stroke-width="6"/>' + icon, defs)


def results_sprites():
    render(button((46, 204, 113), '<path d="M150 45 L210 75 L150 105 Z M210 45 L270 75 L210 105 Z" fill="#ffffff"/>'),
           RESULTS / "next按钮.png")
    render(button((255, 152, 0), '<path d="M250 75 A 40 40 0 1 1 226 38" stroke="#ffffff" stroke-width="14" fill="none" stroke-linecap="round"/>'
                                 '<path d="M214 18 L246 34 L218 56 Z" fill="#ffffff"/>'), RESULTS / "retry按钮.png")
    w, h = 640, 170
    render(doc(w, h, f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="30" fill="#2a1446" opacity="0.85" stroke="#a05cff" stroke-width="8"/>'),
           RESULTS / "得分紫框.png")
    defs = ('<linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff8f00"/>'
            '<stop offset="0.5" stop-color="#ffd54f"/><stop offset="1" stop-color="#ff8f00"/></linearGradient>')
    crown = '<path d="M290 40 L290 8 L305 24 L320 0 L335 24 L350 8 L350 40 Z" fill="#ffd54f" stroke="#b26a00" stroke-width="3"/>'
    render(doc(w, h, f'<rect x="6" y="40" width="{w - 12}" height="{h - 46}" rx="30" fill="#3b2200" opacity="0.85" stroke="url(#g)" stroke-width="10"/>'
                     + crown + "".join(f'<path d="{star_path(x, 105, 12, 5)}" fill="#ffd54f"/>' for x in (40, w - 40)), defs),
           RESULTS / "newrecord.png")
    for name, col in (("easy_and_hard", (0, 150, 136)), ("crazy_and_exp", (230, 74, 25))):
        bw, bh = 240, 76
        render(doc(bw, bh, f'<rect x="3" y="3" width="{bw - 6}" height="{bh - 6}" rx="{(bh - 6) / 2}" fill="{rgb(mix(col, BLACK, 0.45))}" '
                           f'stroke="{rgb(col)}" stroke-width="5"/>'), RESULTS / f"{name}.png")


def miss_sprite():
    w, h = skins.TILE_W, skins.TILE_H
    defs = ('<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ff5252"/>'
            '<stop offset="1" stop-color="#b71c1c"/></linearGradient>')
    return doc(w, h, f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="18" fill="url(#g)"/>'
                     f'<path d="M85 200 L185 300 M185 200 L85 300" stroke="#ffffff" stroke-width="18" stroke-linecap="round" opacity="0.85"/>', defs)


def play_sprites():
    # Pieces the play and results screens build in code (not named by a path anywhere): a coin,
    # a life, a soft particle and the side light of the play field.
    folder = RES / "04游戏界面"
    defs = ('<radialGradient id="g" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="#fff59d"/>'
            '<stop offset="0.6" stop-color="#ffc107"/><stop offset="1" stop-color="#ff8f00"/></radialGradient>')
    render(doc(96, 96, '<circle cx="48" cy="48" r="44" fill="url(#g)" stroke="#e65100" stroke-width="5"/>'
                       '<circle cx="48" cy="48" r="30" fill="none" stroke="#fff8e1" stroke-width="4" opacity="0.8"/>'
                       + text(48, 64, "♪", 44, fill="#e65100", family=MUSIC, weight="normal"), defs), folder / "金币.png")
    render(doc(96, 96, '<path d="M48 84 C 12 58 6 34 20 20 C 32 8 46 14 48 28 C 50 14 64 8 76 20 C 90 34 84 58 48 84 Z" '
                       'fill="#ff1744" stroke="#ffffff" stroke-width="5"/>'), folder / "生命.png")
    pdefs = ('<radialGradient id="p"><stop offset="0" stop-color="#ffffff" stop-opacity="1"/>'
             '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
    render(doc(64, 64, '<circle cx="32" cy="32" r="32" fill="url(#p)"/>', pdefs), folder / "粒子.png")
    ldefs = ('<linearGradient id="l" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
             '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>')
    render(doc(120, 1170, '<rect width="120" height="1170" fill="url(#l)"/>', ldefs), folder / "侧光.png")
    # first-run tap hint: a fingertip with two ripples
    render(doc(160, 200, '<circle cx="70" cy="60" r="52" fill="none" stroke="#ffffff" stroke-width="6" opacity="0.45"/>'
                         '<circle cx="70" cy="60" r="32" fill="none" stroke="#ffffff" stroke-width="6" opacity="0.8"/>'
                         '<path d="M58 60 Q 58 46 70 46 Q 82 46 82 60 L82 110 Q 96 100 108 108 Q 120 116 116 132 '
                         'L104 176 Q 100 190 86 190 L64 190 Q 50 190 44 178 L26 140 Q 22 128 32 124 Q 44 120 58 134 Z" '
                         'fill="#ffffff" stroke="#37474f" stroke-width="5" stroke-linejoin="round"/>'), folder / "点击提示.png")


# ---------------------------------------------------------------- hall icons

ICONS = HALL / "图标"


def icon(body, size=96):
    # White line art on clear: the screens tint it (tab highlight, buttons).
    return doc(size, size, f'<g fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round" '
                           f'stroke-linejoin="round">{body}</g>')


def hall_icons():
    # Tabs (named after the tab controls), the player center, back, search and the language tick.
    render(icon('<path d="M36 70 L36 18 L76 10 L76 62"/><circle cx="26" cy="72" r="11" fill="#ffffff"/>'
                '<circle cx="66" cy="64" r="11" fill="#ffffff"/>'), ICONS / "music.png")
    render(icon('<path d="M48 10 C 22 10 10 30 10 48 C 10 70 28 86 46 86 C 56 86 56 76 50 70 C 44 62 50 56 60 58 '
                'C 78 62 86 54 86 42 C 86 24 70 10 48 10 Z"/><circle cx="30" cy="44" r="5" fill="#ffffff"/>'
                '<circle cx="44" cy="28" r="5" fill="#ffffff"/><circle cx="64" cy="30" r="5" fill="#ffffff"/>'),
           ICONS / "skin.png")
    teeth = "".join(f'<rect x="42" y="6" width="12" height="18" rx="3" fill="#ffffff" stroke="none" '
                    f'transform="rotate({a} 48 48)"/>' for a in range(0, 360, 45))
    render(icon(teeth + '<circle cx="48" cy="48" r="26"/><circle cx="48" cy="48" r="9"/>'), ICONS / "setting.png")
    render(icon('<path d="M28 12 L68 12 L68 40 C 68 54 58 62 48 62 C 38 62 28 54 28 40 Z"/>'
                '<path d="M28 20 L14 20 C 14 34 20 40 28 40 M68 20 L82 20 C 82 34 76 40 68 40"/>'
                '<path d="M48 62 L48 76 M32 86 L64 86 L60 76 L36 76 Z"/>'), ICONS / "ranking.png")
    render(icon('<circle cx="48" cy="32" r="18"/><path d="M14 88 C 14 64 30 56 48 56 C 66 56 82 64 82 88"/>'),
           ICONS / "player.png")
    render(icon('<path d="M60 14 L26 48 L60 82"/>'), ICONS / "back.png")
    render(icon('<circle cx="40" cy="40" r="26"/><path d="M60 60 L86 86"/>'), ICONS / "search.png")
    render(icon('<path d="M14 50 L38 74 L84 24"/>'), ICONS / "tick.png")
    # Rows of the language list: the chosen one lit, the others quiet.
    w, h = 1000, 150
    render(doc(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="30" fill="#3b2f7a" stroke="#8fe3b0" '
                     f'stroke-width="6"/>'), ICONS / "row_selected.png")
    render(doc(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="30" fill="#241c4a" stroke="#3a3170" '
                     f'stroke-width="4"/>'), ICONS / "row_unselected.png")


# ---------------------------------------------------------------- flags

FLAG_W, FLAG_H = 96, 72


def earth_flag():
    body = (f'<rect width="{FLAG_W}" height="{FLAG_H}" fill="#0d47a1"/>'
            f'<circle cx="48" cy="36" r="28" fill="#1e88e5" stroke="#bbdefb" stroke-width="2"/>'
            f'<path d="M30 24 Q 38 16 48 20 Q 52 28 44 32 Q 36 34 34 42 Q 26 36 30 24 Z" fill="#66bb6a"/>'
            f'<path d="M54 40 Q 66 36 70 46 Q 64 58 54 56 Q 50 48 54 40 Z" fill="#66bb6a"/>'
            f'<ellipse cx="48" cy="36" rx="12" ry="28" fill="none" stroke="#bbdefb" stroke-width="1.5" opacity="0.7"/>'
            f'<line x1="20" y1="36" x2="76" y2="36" stroke="#bbdefb" stroke-width="1.5" opacity="0.7"/>')
    return doc(FLAG_W, FLAG_H, body)


def flags():
    if not FLAGS.exists():
        raise SystemExit("flag-icons missing: run `npm ci` in content/art first")
    countries = json.loads((FLAGS / "country.json").read_text())
    keys = []
    folder = RANKING / "国旗"
    for c in countries:
        if not c.get("iso"):
            continue
        key = c["code"].upper()
        render_file(FLAGS / c["flag_4x3"], folder / f"{key}.png", FLAG_W, FLAG_H)
        keys.append(key)
    render(earth_flag(), folder / "Aearth.png")
    return sorted(keys)


# ---------------------------------------------------------------- fonts

def fonts_list():
    # Logical font names the screens ask for, resolved at run time by fontconfig from the
    # Noto packages (fonts-noto-core, fonts-noto-cjk); no font file is shipped in the pack.
    fonts = {
        "Font/cangeryumo": {"family": "Noto Sans CJK SC", "style": "Bold",
                            "fallback": ["Noto Sans:Bold", "Noto Sans Thai:Bold"]},
        # the arcade skin's combo counter: a slanted display cut for its Latin digits
        "Font/EleSkinText": {"family": "Noto Sans Display", "style": "BoldItalic",
                             "fallback": ["Noto Sans CJK SC:Bold", "Noto Sans Thai:Bold"]},
        "Arial.ttf": {"family": "Noto Sans", "style": "Regular",
                      "fallback": ["Noto Sans CJK SC:Regular", "Noto Sans Thai:Regular"]},
    }
    path = RES / "Font" / "fonts.json"
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(fonts, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


# ---------------------------------------------------------------- main

def load_songs():
    path = CONTENT / "songs" / "songs.json"
    if not path.exists():
        print("build_art: content/songs/songs.json missing; no covers drawn", file=sys.stderr)
        return []
    return json.loads(path.read_text(encoding="utf-8"))["songs"]


def clean():
    # Only the folders this script owns; the songs' files live beside them.
    for p in [RES / "皮肤", HALL, RESULTS, RANKING, RES / "歌曲列表", RES / "04游戏界面",
              PACK / "web" / "fm", PACK / "packages" / "LocalSongs" / "fm", PACK / "packages" / "03失误效果.png"]:
        if p.is_dir():
            shutil.rmtree(p)
        elif p.exists():
            p.unlink()


def main():
    clean()
    songs = load_songs()
    skins.build(RES)

    for s in songs:
        out = render(cover_svg(s), PACK / "web" / "fm" / f"{s['id']}.png", COVER_PX, COVER_PX)
        if s.get("local"):
            local = PACK / "packages" / "LocalSongs" / "fm" / f"{s['id']}.png"
            local.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(out, local)
            written.append(local)
    # What each cover was drawn from, so the pack check notices covers left behind by a song change.
    drawn = {s["id"]: {"title": s["title"], "singer": s["singer"], "tab": s.get("tab", "")} for s in songs}
    (HERE / "covers.lock.json").write_text(json.dumps(drawn, ensure_ascii=False, indent=1, sort_keys=True) + "\n",
                                          encoding="utf-8")
    render(default_cover(), RES / "歌曲列表" / "DefaultCover.png", COVER_PX, COVER_PX)
    render(miss_sprite(), PACK / "packages" / "03失误效果.png")

    render(row_background(False), ROWS / "默认.png")
    render(row_background(True), ROWS / "古典音乐特殊.png")
    render(star_sprite(64, "#ffc107", "#ff8f00"), ROWS / "星星有色.png")
    render(star_sprite(64, "#d6d9e0", "#9ea3b0"), ROWS / "星星无色.png")
    render(star_sprite(80, "#ffd54f", "#ff8f00", glow=True), RES / "04游戏界面" / "顶部星星-有色.png")
    tabs = sorted({s.get("tab", "").strip() for s in songs} - {"", "classic"})
    for tab in tabs:
        render(badge(tab), ROWS / "分类" / f"{tab}.png")
    for i in range(3):
        render(banner(i), HALL / "Banner" / f"Banner{i + 1}.png")

    results_sprites()
    play_sprites()
    hall_icons()
    for n in (1, 2, 3):
        render(medal(n), RANKING / "前三" / f"no{n}.png")
    keys = flags()
    fonts_list()

    known = set((CONTENT / "texts" / "country_keys.txt").read_text().split())
    missing = [k for k in keys if k not in known]
    if missing:
        raise SystemExit(f"flags without a country name in the language table: {missing}")
    with multiprocessing.Pool() as pool:
        rewritten = sum(pool.map(png_rgba.ensure_rgba, sorted(set(written)), chunksize=4))
    print(f"build_art: {rewritten} opaque pictures given an alpha channel")
    print(f"build_art: {len(written)} pictures, {len(songs)} covers, {len(keys)} flags + Aearth")


if __name__ == "__main__":
    main()
