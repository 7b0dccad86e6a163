#!/usr/bin/env python3
"""One PNG for reviewers: every skin at its three variants (composed as a play field), every
song cover, every flag and the other sprites. Written to docs/content-contact-sheet.png."""
import base64
import json
import pathlib
import sys

from svg import SANS, doc, render, text

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
PACK = REPO / "content" / "pack"
RES = PACK / "resources"
OUT = REPO / "docs" / "content-contact-sheet.png"
W = 2400
SHEET_W = 1800  # written smaller than it is drawn, to keep the file small


def img(path, x, y, w, h, extra=""):
    data = base64.b64encode(pathlib.Path(path).read_bytes()).decode()
    return (f'<image x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" preserveAspectRatio="none" {extra} '
            f'xlink:href="data:image/png;base64,{data}"/>')


def field(skin, k, x, y, w=260):
    """The play field of one variant: background, effect, tiles, a long tile, line and pop-up."""
    h = w * 1170 / 540
    s = w / 1080  # reference units to sheet pixels
    v = RES / "皮肤" / skin / str(k)
    parts = [img(v / "背景.png", x, y, w, h)]
    if (v / "特效.png").exists():
        parts.append(img(v / "特效.png", x, y, w, h))
    tiles = [v / "短方块.png"] if (v / "短方块.png").exists() else sorted(v.glob("短方块[0-9]*.png"))
    lane = 270 * s
    line_y = y + h * (1 - 0.29)
    for i, lane_i in enumerate((0, 2, 1)):
        parts.append(img(tiles[i % len(tiles)], x + lane_i * lane, y + 60 + i * 230 * s * 2.2, lane, 540 * s))
    L = v / "长方块"
    parts.append(img(L / "长方块.png", x + 3 * lane, y + 120, lane, 1400 * s))
    parts.append(img(L / "点击效果.png", x + 3 * lane, y + 120 + 700 * s, lane, 700 * s))
    parts.append(img(L / "线.png", x + 3.5 * lane - 8 * s, y + 120 + 270 * s, 16 * s, 1000 * s))
    parts.append(img(L / "点.png", x + 3 * lane, y + 120, lane, lane))
    line = v / "判定线.png"
    if not line.exists():
        line = RES / "皮肤" / "默认皮肤" / "1" / "判定线.png"
    parts.append(img(line, x, line_y, w, 36 * s))
    pop_dir = RES / "皮肤" / ("默认皮肤/1" if skin == "青蛙王子" else f"{skin}/{k}")
    parts.append(img(pop_dir / ["perfect弹窗.png", "great弹窗.png", "miss弹窗.png"][k - 1], x + w * 0.15, y + h * 0.42, w * 0.7, w * 0.7 * 170 / 520))
    parts.append(img(RES / "皮肤" / skin / "初始按钮.png", x + w / 2 - 30, y + h - 80, 60, 60))
    return "".join(parts), h


def main():
    body = ['<rect width="100%" height="100%" fill="#1c1e26"/>']
    y = 20
    body.append(text(20, y + 40, "Cadenza content pack — skins (3 variants each), covers, flags, sprites", 40, anchor="start"))
    y += 80
    skins = ["默认皮肤", "电玩城", "青蛙王子", "羽音"]
    fw = 260
    for row in range(2):
        for col in range(2):
            skin = skins[row * 2 + col]
            x0 = 20 + col * 1190
            body.append(text(x0, y + 30, skin, 30, anchor="start", family="Noto Sans CJK SC"))
            for k in (1, 2, 3):
                part, fh = field(skin, k, x0 + (k - 1) * (fw + 12), y + 50, fw)
                body.append(part)
            ax = x0 + 3 * (fw + 12) + 10
            sdir = RES / "皮肤" / skin
            body.append(img(sdir / "perfect特效.png", ax, y + 50, 130, 130))
            body.append(img(sdir / "长按特效.png", ax + 150, y + 60, 110, 110))
            for k in (1, 2, 3):
                L = sdir / str(k) / "长方块"
                body.append(img(L / "点击效果图案.png", ax + (k - 1) * 80, y + 200, 64, 256))
            tiles = sorted((sdir / "1").glob("短方块*.png"))
            for i, t in enumerate(tiles):
                body.append(img(t, ax + i * 80, y + 480, 64, 128))
        y += 50 + fh + 30

    songs = json.loads((REPO / "content" / "songs" / "songs.json").read_text())["songs"]
    body.append(text(20, y + 34, f"Covers ({len(songs)} songs) and the default cover", 30, anchor="start"))
    y += 50
    cs, gap, per = 176, 8, 13
    for i, s in enumerate(songs + [None]):
        path = PACK / "web" / "fm" / f"{s['id']}.png" if s else RES / "歌曲列表" / "DefaultCover.png"
        body.append(img(path, 20 + (i % per) * (cs + gap), y + (i // per) * (cs + gap), cs, cs))
    y += ((len(songs) + per) // per) * (cs + gap) + 20

    flags = sorted((RES / "22排行-切图" / "国旗").glob("*.png"))
    body.append(text(20, y + 34, f"Flags ({len(flags)}, with the fallback Aearth)", 30, anchor="start"))
    y += 50
    fw2, fh2, per = 64, 48, 33
    for i, f in enumerate(flags):
        body.append(img(f, 20 + (i % per) * (fw2 + 8), y + (i // per) * (fh2 + 8), fw2, fh2))
    y += ((len(flags) + per - 1) // per) * (fh2 + 8) + 20

    body.append(text(20, y + 34, "Hall, results, ranking and play sprites", 30, anchor="start"))
    y += 50
    misc = [
        ("09主界面+搜索/歌曲列表/默认.png", 500, 100), ("09主界面+搜索/歌曲列表/古典音乐特殊.png", 500, 100),
        ("09主界面+搜索/Banner/Banner1.png", 300, 96), ("09主界面+搜索/Banner/Banner2.png", 300, 96),
        ("09主界面+搜索/Banner/Banner3.png", 300, 96),
    ]
    x = 20
    for rel, w, h in misc:
        body.append(img(RES / rel, x, y, w, h))
        x += w + 16
    y += 116
    x = 20
    small = sorted((RES / "09主界面+搜索" / "歌曲列表" / "分类").glob("*.png")) + [
        RES / "09主界面+搜索/歌曲列表/星星有色.png", RES / "09主界面+搜索/歌曲列表/星星无色.png",
        RES / "04游戏界面/顶部星星-有色.png", RES / "04游戏界面/金币.png", RES / "04游戏界面/生命.png",
        RES / "04游戏界面/点击提示.png"] + [RES / f"22排行-切图/前三/no{n}.png" for n in (1, 2, 3)]
    for p in small:
        body.append(img(p, x, y, 80, 80))
        x += 96
    y += 100
    x = 20
    for rel, w, h in [("15 结算界面/next按钮.png", 210, 75), ("15 结算界面/retry按钮.png", 210, 75),
                      ("15 结算界面/得分紫框.png", 240, 64), ("15 结算界面/newrecord.png", 240, 64),
                      ("15 结算界面/easy_and_hard.png", 120, 38), ("15 结算界面/crazy_and_exp.png", 120, 38)]:
        body.append(img(RES / rel, x, y, w, h))
        x += w + 16
    body.append(img(PACK / "packages" / "03失误效果.png", x, y - 20, 60, 120))
    y += 130

    render(doc(W, int(y), "".join(body)), OUT, width=SHEET_W)
    print(f"contact sheet: {OUT.relative_to(REPO)} ({OUT.stat().st_size // 1024} KiB)")


if __name__ == "__main__":
    sys.exit(main())
