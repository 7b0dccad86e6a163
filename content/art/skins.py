"""The four skins, each at three variants, by the folder scheme the skin loader reads.

皮肤/<skin>/            初始按钮, perfect特效, 长按特效
皮肤/<skin>/<k>/        背景, great弹窗, miss弹窗, perfect弹窗, 判定线, 短方块 or 短方块1..n, 特效
皮肤/<skin>/<k>/长方块/  长方块, 线, 点, 点击效果, 点击效果图案
The variant colour is the skin's tint of that variant, so the variants are colour shifts of
one look. 青蛙王子 borrows the default skin's pop-ups, so it has none of its own.
"""
import math

from svg import MUSIC, SANS, SERIF, Rand, doc, mix, render, rgb, star_path, text

# Tint tables of the skins (RGBA, 8-bit), variant 1 to 3.
TINTS = {
    "默认皮肤": [(180, 180, 255, 255), (255, 225, 225, 255), (180, 255, 180, 255)],
    "电玩城": [(255, 54, 182, 100), (0, 255, 56, 100), (165, 34, 254, 100)],
    "青蛙王子": [(1, 195, 155, 255), (224, 178, 135, 255), (27, 130, 195, 255)],
    "羽音": [(236, 136, 52, 65), (85, 100, 44, 220), (145, 61, 132, 101)],
}
SKINS = list(TINTS)

BG_W, BG_H = 540, 1170          # backgrounds: half the 1080 x 2340 reference canvas
TILE_W, TILE_H = 270, 540       # one lane wide, two lane widths high (reference units)
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


# ---------------------------------------------------------------- shared pieces

def popup(label, fill, stroke, family=SANS, glow=None, italic=False):
    w, h = 520, 170
    defs = ""
    filt = ""
    if glow:
        defs = (f'<filter id="g" x="-20%" y="-40%" width="140%" height="180%">'
                f'<feGaussianBlur stdDeviation="7" result="b"/><feMerge><feMergeNode in="b"/>'
                f'<feMergeNode in="SourceGraphic"/></feMerge></filter>')
        filt = 'filter="url(#g)"'
    skew = 'transform="skewX(-10) translate(15 0)"' if italic else ""
    body = (f'<g {filt} {skew}>'
            + text(w / 2, 118, label, 96, fill=fill, family=family,
                   extra=f'stroke="{stroke}" stroke-width="8" paint-order="stroke" '
                         f'stroke-linejoin="round" letter-spacing="2"')
            + "</g>")
    return doc(w, h, body, defs)


def glow_burst(color, size=420, rays=12, ring=True):
    c = size / 2
    rays_svg = []
    for i in range(rays):
        a = math.radians(i * 360 / rays)
        x2, y2 = c + math.cos(a) * c * 0.95, c + math.sin(a) * c * 0.95
        rays_svg.append(f'<line x1="{c}" y1="{c}" x2="{x2:.1f}" y2="{y2:.1f}" stroke="{rgb(color)}" '
                        f'stroke-width="{10 if i % 2 == 0 else 5}" stroke-linecap="round" opacity="0.75"/>')
    defs = (f'<radialGradient id="r"><stop offset="0" stop-color="#ffffff" stop-opacity="1"/>'
            f'<stop offset="0.35" stop-color="{rgb(color)}" stop-opacity="0.85"/>'
            f'<stop offset="1" stop-color="{rgb(color)}" stop-opacity="0"/></radialGradient>')
    body = (f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#r)"/>' + "".join(rays_svg)
            + (f'<circle cx="{c}" cy="{c}" r="{c * 0.55}" fill="none" stroke="#ffffff" '
               f'stroke-width="6" opacity="0.9"/>' if ring else ""))
    return doc(size, size, body, defs)


def press_glow(color, w=TILE_W, h=TILE_W):
    defs = (f'<radialGradient id="r" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#ffffff" stop-opacity="0.95"/>'
            f'<stop offset="0.4" stop-color="{rgb(color)}" stop-opacity="0.7"/>'
            f'<stop offset="1" stop-color="{rgb(color)}" stop-opacity="0"/></radialGradient>')
    return doc(w, h, f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2}" ry="{h / 2}" fill="url(#r)"/>', defs)


def decision_line(color, style):
    w, h = 1080, 36
    if style == "neon":
        defs = ('<filter id="g" x="-5%" y="-100%" width="110%" height="300%"><feGaussianBlur stdDeviation="5"/></filter>')
        body = (f'<rect x="0" y="10" width="{w}" height="16" fill="{rgb(color)}" filter="url(#g)"/>'
                f'<rect x="0" y="15" width="{w}" height="6" fill="#ffffff"/>')
        return doc(w, h, body, defs)
    if style == "ink":
        body = (f'<path d="M0 20 Q 270 8 540 18 T 1080 16 L1080 24 Q 810 30 540 24 T 0 26 Z" fill="{rgb(color)}" opacity="0.9"/>'
                f'<path d="M0 21 Q 300 14 560 20 T 1080 19" stroke="#2a2420" stroke-width="3" fill="none" opacity="0.8"/>')
        return doc(w, h, body)
    if style == "candy":
        dots = "".join(f'<circle cx="{18 + i * 36}" cy="18" r="9" fill="{"#ffffff" if i % 2 else rgb(color)}"/>'
                       for i in range(30))
        return doc(w, h, f'<rect x="0" y="12" width="{w}" height="12" rx="6" fill="{rgb(mix(color, BLACK, 0.3))}"/>' + dots)
    # classic: a thin bar with a soft shadow
    body = (f'<rect x="0" y="14" width="{w}" height="10" fill="{rgb(mix(color, BLACK, 0.35))}" opacity="0.35"/>'
            f'<rect x="0" y="12" width="{w}" height="6" fill="{rgb(color)}"/>')
    return doc(w, h, body)


# ---------------------------------------------------------------- 默认皮肤: classic piano

def classic(k, tint, out):
    c = tint
    light = mix(c, WHITE, 0.78)
    defs = (f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>'
            f'<stop offset="1" stop-color="{rgb(light)}"/></linearGradient>')
    lanes = "".join(f'<rect x="{BG_W / 4 * i - 1}" y="0" width="2" height="{BG_H}" fill="{rgb(mix(c, BLACK, 0.4))}" opacity="0.25"/>'
                    for i in range(1, 4))
    # a keyboard along the foot of the field
    keys = []
    kw = BG_W / 14
    for i in range(14):
        keys.append(f'<rect x="{i * kw + 1}" y="{BG_H - 150}" width="{kw - 2}" height="150" fill="#ffffff" stroke="{rgb(mix(c, BLACK, 0.5))}" stroke-width="1" opacity="0.55"/>')
    for i in range(13):
        if i % 7 in (2, 6):
            continue
        keys.append(f'<rect x="{(i + 1) * kw - kw * 0.3}" y="{BG_H - 150}" width="{kw * 0.6}" height="92" fill="#222" opacity="0.45"/>')
    notes = "".join(text(60 + 140 * (i % 4) + (i // 4) * 35, 180 + 190 * i, "♪♫♩♬"[i % 4], 54,
                         fill=rgb(mix(c, BLACK, 0.25)), family=MUSIC, extra='opacity="0.22"') for i in range(5))
    render(doc(BG_W, BG_H, f'<rect width="{BG_W}" height="{BG_H}" fill="url(#bg)"/>' + lanes + notes + "".join(keys), defs),
           out / "背景.png")

    tile_defs = ('<linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#3a3a44"/>'
                 '<stop offset="0.12" stop-color="#111114"/><stop offset="1" stop-color="#050507"/></linearGradient>')
    tile = (f'<rect x="6" y="6" width="{TILE_W - 12}" height="{TILE_H - 12}" rx="18" fill="url(#t)"/>'
            f'<rect x="22" y="18" width="{TILE_W - 44}" height="10" rx="5" fill="#ffffff" opacity="0.18"/>'
            f'<rect x="6" y="{TILE_H - 40}" width="{TILE_W - 12}" height="34" rx="14" fill="{rgb(c)}" opacity="0.35"/>')
    render(doc(TILE_W, TILE_H, tile, tile_defs), out / "短方块.png")
    render(decision_line(c, "classic"), out / "判定线.png")
    for name, label, fill in (("perfect弹窗", "PERFECT", mix(c, (255, 190, 0), 0.6)),
                              ("great弹窗", "GREAT", mix(c, (0, 170, 255), 0.6)),
                              ("miss弹窗", "MISS", (225, 40, 40))):
        render(popup(label, rgb(fill), "#1b1b22"), out / f"{name}.png")
    long_tiles(out / "长方块", c, body_top="#2b2b33", body_bottom="#050507", line=rgb(c), head=rgb(mix(c, WHITE, 0.3)),
               fill=rgb(c), pressed=rgb(mix(c, BLACK, 0.55)))


# ---------------------------------------------------------------- 电玩城: neon arcade

def arcade(k, tint, out):
    c = tint
    defs = (f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#07021a"/>'
            f'<stop offset="0.6" stop-color="{rgb(mix(c, (10, 4, 40), 0.85))}"/><stop offset="1" stop-color="#12002b"/></linearGradient>')
    grid = []
    horizon = BG_H * 0.55
    for i in range(-8, 13):
        x = BG_W / 2 + i * 70
        grid.append(f'<line x1="{BG_W / 2}" y1="{horizon}" x2="{x + (x - BG_W / 2) * 2.2:.1f}" y2="{BG_H}" stroke="{rgb(c)}" stroke-width="2" opacity="0.45"/>')
    y = horizon
    step = 12
    while y < BG_H:
        grid.append(f'<line x1="0" y1="{y:.1f}" x2="{BG_W}" y2="{y:.1f}" stroke="{rgb(c)}" stroke-width="2" opacity="0.4"/>')
        step *= 1.28
        y += step
    sun = (f'<circle cx="{BG_W / 2}" cy="{horizon - 10}" r="120" fill="{rgb(mix(c, (255, 200, 60), 0.5))}" opacity="0.55"/>'
           + "".join(f'<rect x="{BG_W / 2 - 130}" y="{horizon - 70 + i * 18}" width="260" height="{3 + i}" fill="#07021a"/>' for i in range(5)))
    rnd = Rand(f"arcade-stars-{k}")
    stars = "".join(f'<circle cx="{rnd.uniform(0, BG_W):.0f}" cy="{rnd.uniform(0, horizon - 140):.0f}" r="{rnd.uniform(1, 2.6):.1f}" fill="#ffffff" opacity="{rnd.uniform(0.3, 0.9):.2f}"/>'
                    for _ in range(70))
    render(doc(BG_W, BG_H, f'<rect width="{BG_W}" height="{BG_H}" fill="url(#bg)"/>' + stars + sun + "".join(grid), defs),
           out / "背景.png")

    # background effect: drifting neon sparks, drawn over the background
    rnd = Rand(f"arcade-fx-{k}")
    sparks = "".join(f'<path d="{star_path(rnd.uniform(20, BG_W - 20), rnd.uniform(20, BG_H - 20), r, r * 0.35, 4)}" fill="{rgb(mix(c, WHITE, 0.4))}" opacity="{rnd.uniform(0.35, 0.8):.2f}"/>'
                     for r in [rnd.uniform(6, 16) for _ in range(26)])
    render(doc(BG_W, BG_H, sparks), out / "特效.png")

    glow_defs = ('<filter id="g" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="8" result="b"/>'
                 '<feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
    patterns = [
        lambda: "".join(f'<path d="M40 {110 + i * 90} L{TILE_W / 2} {70 + i * 90} L{TILE_W - 40} {110 + i * 90}" stroke="{rgb(c)}" stroke-width="10" fill="none" stroke-linecap="round" opacity="0.8"/>' for i in range(5)),
        lambda: "".join(f'<circle cx="{70 + (i % 3) * 65}" cy="{90 + (i // 3) * 90}" r="14" fill="{rgb(c)}" opacity="0.8"/>' for i in range(15)),
        lambda: "".join(f'<rect x="36" y="{70 + i * 80}" width="{TILE_W - 72}" height="22" rx="11" fill="{rgb(c)}" opacity="{0.35 + 0.12 * i:.2f}"/>' for i in range(5)),
    ]
    for i, pat in enumerate(patterns, 1):
        body = (f'<rect x="14" y="14" width="{TILE_W - 28}" height="{TILE_H - 28}" rx="22" fill="#0d0420" '
                f'stroke="{rgb(c)}" stroke-width="8" filter="url(#g)"/>' + pat())
        render(doc(TILE_W, TILE_H, body, glow_defs), out / f"短方块{i}.png")
    render(decision_line(c, "neon"), out / "判定线.png")
    for name, label, fill in (("perfect弹窗", "PERFECT", mix(c, WHITE, 0.35)),
                              ("great弹窗", "GREAT", mix(c, (0, 255, 255), 0.5)),
                              ("miss弹窗", "MISS", (255, 60, 60))):
        render(popup(label, rgb(fill), "#12002b", glow=True, italic=True), out / f"{name}.png")
    long_tiles(out / "长方块", c, body_top="#1a0836", body_bottom="#0d0420", line=rgb(mix(c, WHITE, 0.3)),
               head=rgb(c), fill=rgb(c), pressed=rgb(mix(c, WHITE, 0.2)), outline=rgb(c))


# ---------------------------------------------------------------- 青蛙王子: candy pond

def frog(k, tint, out):
    c = tint
    defs = (f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{rgb(mix(c, WHITE, 0.55))}"/>'
            f'<stop offset="1" stop-color="{rgb(mix(c, BLACK, 0.15))}"/></linearGradient>')
    rnd = Rand(f"frog-pads-{k}")
    pads = []
    for _ in range(9):
        x, y, r = rnd.uniform(30, BG_W - 30), rnd.uniform(120, BG_H - 60), rnd.uniform(34, 70)
        a = rnd.uniform(0, 360)
        pads.append(f'<g transform="translate({x:.0f} {y:.0f}) rotate({a:.0f})">'
                    f'<path d="M0 0 L{r:.0f} -8 A{r:.0f} {r:.0f} 0 1 1 {r:.0f} 8 Z" fill="#4caf50" opacity="0.75"/>'
                    f'<circle cx="0" cy="0" r="{r * 0.18:.0f}" fill="#81c784" opacity="0.8"/></g>')
    bubbles = "".join(f'<circle cx="{rnd.uniform(0, BG_W):.0f}" cy="{rnd.uniform(0, BG_H):.0f}" r="{rnd.uniform(4, 14):.0f}" fill="none" stroke="#ffffff" stroke-width="3" opacity="0.5"/>'
                      for _ in range(24))
    crown = (f'<path d="M{BG_W / 2 - 70} 150 L{BG_W / 2 - 70} 90 L{BG_W / 2 - 35} 120 L{BG_W / 2} 70 L{BG_W / 2 + 35} 120 '
             f'L{BG_W / 2 + 70} 90 L{BG_W / 2 + 70} 150 Z" fill="#ffd54f" opacity="0.55"/>')
    render(doc(BG_W, BG_H, f'<rect width="{BG_W}" height="{BG_H}" fill="url(#bg)"/>' + "".join(pads) + bubbles + crown, defs),
           out / "背景.png")

    skin_col = mix((60, 180, 75), c, 0.35)
    tile_defs = (f'<linearGradient id="t" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{rgb(mix(skin_col, WHITE, 0.25))}"/>'
                 f'<stop offset="1" stop-color="{rgb(mix(skin_col, BLACK, 0.3))}"/></linearGradient>')
    eyes = "".join(f'<circle cx="{x}" cy="74" r="34" fill="#ffffff"/><circle cx="{x + 6}" cy="80" r="15" fill="#1b1b1b"/>' for x in (80, 190))
    tile = (f'<rect x="10" y="30" width="{TILE_W - 20}" height="{TILE_H - 40}" rx="60" fill="url(#t)"/>' + eyes
            + f'<path d="M80 170 Q {TILE_W / 2} 215 190 170" stroke="#1b5e20" stroke-width="8" fill="none" stroke-linecap="round"/>'
            + f'<circle cx="70" cy="160" r="12" fill="#ff8a80" opacity="0.7"/><circle cx="200" cy="160" r="12" fill="#ff8a80" opacity="0.7"/>'
            + f'<rect x="40" y="{TILE_H - 90}" width="{TILE_W - 80}" height="26" rx="13" fill="#ffffff" opacity="0.35"/>')
    render(doc(TILE_W, TILE_H, tile, tile_defs), out / "短方块.png")
    render(decision_line(c, "candy"), out / "判定线.png")
    long_tiles(out / "长方块", c, body_top=rgb(mix(skin_col, WHITE, 0.2)), body_bottom=rgb(mix(skin_col, BLACK, 0.35)),
               line="#ffffff", head="#ffd54f", fill=rgb(mix(c, WHITE, 0.3)), pressed=rgb(mix(skin_col, WHITE, 0.45)), round_=60)


# ---------------------------------------------------------------- 羽音: ink and feathers

def feather(k, tint, out):
    c = tint
    paper = (244, 236, 218)
    defs = (f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{rgb(paper)}"/>'
            f'<stop offset="1" stop-color="{rgb(mix(paper, c, 0.25))}"/></linearGradient>'
            '<filter id="blur"><feGaussianBlur stdDeviation="6"/></filter>')
    rnd = Rand(f"ink-hills-{k}")
    hills = []
    for layer in range(3):
        base = BG_H * (0.55 + 0.13 * layer)
        pts = [f"M0 {BG_H}", f"L0 {base:.0f}"]
        x = 0
        while x < BG_W:
            nx = x + rnd.uniform(60, 140)
            peak = base - rnd.uniform(40, 160)
            pts.append(f"Q {(x + nx) / 2:.0f} {peak:.0f} {nx:.0f} {base - rnd.uniform(0, 40):.0f}")
            x = nx
        pts.append(f"L{BG_W} {BG_H} Z")
        shade = mix(c, (40, 36, 32), 0.35 + 0.2 * layer)
        hills.append(f'<path d="{" ".join(pts)}" fill="{rgb(shade)}" opacity="{0.25 + 0.18 * layer:.2f}" filter="url(#blur)"/>')
    moon = f'<circle cx="{BG_W * 0.72:.0f}" cy="260" r="70" fill="{rgb(mix(c, WHITE, 0.35))}" opacity="0.6"/>'
    seal = (f'<rect x="{BG_W - 90}" y="{BG_H - 120}" width="56" height="56" rx="6" fill="#b71c1c" opacity="0.75"/>'
            + text(BG_W - 62, BG_H - 78, "羽", 36, fill=rgb(paper), family=SERIF))
    render(doc(BG_W, BG_H, f'<rect width="{BG_W}" height="{BG_H}" fill="url(#bg)"/>' + moon + "".join(hills) + seal, defs),
           out / "背景.png")

    # background effect: falling feathers
    rnd = Rand(f"ink-feathers-{k}")
    feathers = []
    for _ in range(10):
        x, y, a, s = rnd.uniform(30, BG_W - 30), rnd.uniform(30, BG_H - 30), rnd.uniform(-60, 60), rnd.uniform(0.6, 1.2)
        feathers.append(f'<g transform="translate({x:.0f} {y:.0f}) rotate({a:.0f}) scale({s:.2f})" opacity="0.55">'
                        f'<path d="M0 -40 C 18 -20 18 20 0 40 C -18 20 -18 -20 0 -40 Z" fill="{rgb(mix(c, WHITE, 0.2))}"/>'
                        f'<line x1="0" y1="-44" x2="0" y2="48" stroke="#3b2f2f" stroke-width="2"/></g>')
    render(doc(BG_W, BG_H, "".join(feathers)), out / "特效.png")

    ink = (34, 30, 28)
    for i in range(1, 4):
        rnd = Rand(f"ink-tile-{k}-{i}")
        strokes = []
        for j in range(7):
            x0 = 22 + rnd.uniform(-6, 6)
            strokes.append(f'<path d="M{x0:.0f} {30 + j * 72:.0f} Q {TILE_W / 2:.0f} {20 + j * 72 + rnd.uniform(-14, 14):.0f} '
                           f'{TILE_W - 22 + rnd.uniform(-6, 6):.0f} {30 + j * 72:.0f} L{TILE_W - 22:.0f} {100 + j * 72:.0f} '
                           f'Q {TILE_W / 2:.0f} {110 + j * 72 + rnd.uniform(-14, 14):.0f} 22 {100 + j * 72:.0f} Z" '
                           f'fill="{rgb(ink)}" opacity="{rnd.uniform(0.75, 0.95):.2f}"/>')
        motif = [
            f'<path d="M{TILE_W / 2} 140 C 190 200 190 330 {TILE_W / 2} 400 C 80 330 80 200 {TILE_W / 2} 140 Z" fill="{rgb(c)}" opacity="0.8"/>'
            f'<line x1="{TILE_W / 2}" y1="130" x2="{TILE_W / 2}" y2="420" stroke="{rgb(mix(c, WHITE, 0.5))}" stroke-width="4"/>',
            f'<circle cx="{TILE_W / 2}" cy="{TILE_H / 2}" r="70" fill="none" stroke="{rgb(c)}" stroke-width="16" opacity="0.85"/>',
            f'<path d="M60 {TILE_H - 120} Q {TILE_W / 2} 120 {TILE_W - 60} {TILE_H - 120}" stroke="{rgb(c)}" stroke-width="18" fill="none" stroke-linecap="round" opacity="0.85"/>',
        ][i - 1]
        render(doc(TILE_W, TILE_H, "".join(strokes) + motif), out / f"短方块{i}.png")
    render(decision_line(c, "ink"), out / "判定线.png")
    # brush-like serif lettering; the ratings stay in the genre's usual English words so every
    # interface language reads them the same way
    for name, label, fill in (("perfect弹窗", "Perfect", mix(c, (200, 40, 30), 0.5)),
                              ("great弹窗", "Great", mix(c, (30, 60, 120), 0.5)),
                              ("miss弹窗", "Miss", (110, 110, 110))):
        render(popup(label, rgb(fill), rgb(paper), family="Noto Serif, serif", italic=True), out / f"{name}.png")
    long_tiles(out / "长方块", c, body_top="#3a3330", body_bottom=rgb(ink), line=rgb(c), head=rgb(mix(c, (180, 30, 30), 0.4)),
               fill=rgb(mix(c, WHITE, 0.2)), pressed=rgb(mix(c, ink, 0.4)))


# ---------------------------------------------------------------- long tiles (all skins)

def long_tiles(folder, c, body_top, body_bottom, line, head, fill, pressed, outline=None, round_=18):
    w, h = TILE_W, TILE_H * 2
    defs = (f'<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{body_top}"/>'
            f'<stop offset="1" stop-color="{body_bottom}"/></linearGradient>')
    stroke = f'stroke="{outline}" stroke-width="8"' if outline else ""
    render(doc(w, h, f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="{round_}" fill="url(#b)" {stroke}/>', defs),
           folder / "长方块.png")
    # the track the held finger follows, anchored at the top centre
    render(doc(16, 600, f'<rect x="4" y="0" width="8" height="600" rx="4" fill="{line}"/>'), folder / "线.png")
    # the head drawn as a sliced image: a rounded cap with a ring
    render(doc(w, w, f'<rect x="10" y="10" width="{w - 20}" height="{w - 20}" rx="{max(round_, 40)}" fill="{head}" opacity="0.9"/>'
                     f'<circle cx="{w / 2}" cy="{w / 2}" r="{w * 0.22:.0f}" fill="none" stroke="#ffffff" stroke-width="12"/>'),
           folder / "点.png")
    # the fill that grows while the tile is held
    fdefs = (f'<linearGradient id="f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{fill}" stop-opacity="0.95"/>'
             f'<stop offset="1" stop-color="{fill}" stop-opacity="0.55"/></linearGradient>')
    render(doc(w, h, f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="{round_}" fill="url(#f)"/>', fdefs),
           folder / "点击效果.png")
    # the look of a long tile while it is held
    render(doc(w, h, f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="{round_}" fill="{pressed}"/>'
                     f'<rect x="10" y="10" width="{w - 20}" height="{h - 20}" rx="{round_}" fill="none" stroke="#ffffff" stroke-width="10" opacity="0.8"/>'),
           folder / "点击效果图案.png")


DRAW = {"默认皮肤": classic, "电玩城": arcade, "青蛙王子": frog, "羽音": feather}
START_STYLE = {"默认皮肤": ("#111114", "#ffffff"), "电玩城": ("#12002b", "#ff36b6"),
               "青蛙王子": ("#2e7d32", "#ffd54f"), "羽音": ("#2a2420", "#f4ecda")}


def start_button(skin):
    bg, fg = START_STYLE[skin]
    s = 300
    ring = rgb(TINTS[skin][0])
    body = (f'<circle cx="{s / 2}" cy="{s / 2}" r="{s / 2 - 8}" fill="{bg}" stroke="{ring}" stroke-width="12"/>'
            f'<path d="M{s * 0.4} {s * 0.3} L{s * 0.72} {s / 2} L{s * 0.4} {s * 0.7} Z" fill="{fg}" stroke="{fg}" stroke-width="10" stroke-linejoin="round"/>')
    return doc(s, s, body)


def build(resources):
    for skin in SKINS:
        folder = resources / "皮肤" / skin
        render(start_button(skin), folder / "初始按钮.png")
        render(glow_burst(TINTS[skin][0]), folder / "perfect特效.png")
        render(press_glow(TINTS[skin][0]), folder / "长按特效.png")
        for k, tint in enumerate(TINTS[skin], 1):
            DRAW[skin](k, tint, folder / str(k))
            # a variant-level long-press glow in the variant's own colour
            render(press_glow(tint), folder / str(k) / "长按特效.png")
