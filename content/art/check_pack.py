#!/usr/bin/env python3
"""Checks the art-and-texts half of the pack against what the game reads; exits 1 on a fault.

- table file: twelve tables, every stored index entry points at a row with that id / name;
- language table: every row has a non-empty text in all eleven languages; interface texts
  are not English copies outside a short list of words that are the same in that language;
- every flag has a country-name row, every song a cover, the local songs' table rows match
  songs.json, every picture is an RGBA PNG;
- the skin folders hold everything the skin loader asks for;
- the blocked-word lists have no empty entry (it would match every name) and no CR.
"""
import json
import subprocess
import tempfile
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
PACK = REPO / "content" / "pack"
RES = PACK / "resources"
LANGS = ["Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German", "Italian",
         "French", "Turkish", "Thai", "Russian"]
TABLES = ["AALabel", "localClip", "localCover", "localMusicJson", "MusicTable", "valueExample",
          "arrayExample", "enumExample", "linkExample", "objectExample", "languageType", "language"]
# Words that are spelled the same in English and the named language.
SAME_AS_ENGLISH = {
    "Portuguese": {"Normal", "Avatar"},
    "Spanish": {"Normal", "Avatar"},
    "German": {"Normal", "Vibration", "Version", "Avatar", "Name", "April", "August", "September", "November"},
    "Italian": {"Avatar"},
    "French": {"Normal", "Vibration", "Version", "Avatar", "Points", "Score", "Record", "Folk"},
    "Turkish": {"Normal", "Avatar"},
}
# Names that every language writes as English does (the game's own name).
SAME_IN_EVERY_LANGUAGE = {"Cadenza"}
faults = []


def fault(msg):
    faults.append(msg)


def check_tables():
    tables = json.loads((RES / "TableTool" / "allInOne.txt").read_text(encoding="utf-8"))
    for name in TABLES:
        t = tables.get(name)
        if t is None:
            fault(f"table {name} missing")
            continue
        data = t["Data"]
        for value, index in t["IntKeys"].get("id", {}).items():
            if data[index]["Id"] != int(value):
                fault(f"{name}: id index {value} -> row {index} with Id {data[index]['Id']}")
        for value, index in t["StringKeys"].get("name", {}).items():
            if data[index]["Name"] != value:
                fault(f"{name}: name index {value!r} -> row {index}")
        if len(t["IntKeys"].get("id", {})) != len(data):
            fault(f"{name}: id index does not cover every row")
    return tables


def check_language(tables, songs):
    ui_keys = set()
    for line in (REPO / "content" / "texts" / "ui_texts.tsv").read_text(encoding="utf-8").split("\n"):
        if line and not line.startswith("#"):
            ui_keys.add(line.split("\t")[0])
    rows = tables["language"]["Data"]
    names = {r["Name"] for r in rows}
    for r in rows:
        for lang in LANGS:
            if not r.get(lang, {}).get("StringValue"):
                fault(f"language {r['Name']!r}: no {lang} text")
        if r["Name"] in ui_keys:
            en = r["English"]["StringValue"]
            for lang in LANGS[2:]:
                v = r[lang]["StringValue"]
                if v == en and v not in SAME_AS_ENGLISH.get(lang, set()) | SAME_IN_EVERY_LANGUAGE:
                    fault(f"language {r['Name']!r}: {lang} is the English text {v!r}")
    for key in ["Easy", "Normal", "Hard", "Crazy", "Global Leaderboard", "默认皮肤", "电玩城", "青蛙王子", "羽音",
                "Aearth", *[f"{m}月" for m in range(1, 13)]]:
        if key not in names:
            fault(f"language key {key!r} missing")
    for tab in {s.get("tab", "").strip() for s in songs} - {""}:
        if tab not in names:
            fault(f"hall tab {tab!r} has no text")
    flags = sorted(p.stem for p in (RES / "22排行-切图" / "国旗").glob("*.png"))
    for key in flags:
        if key not in names:
            fault(f"flag {key} has no country name")
        if not ("A" <= key[0] <= "Z"):
            fault(f"flag key {key} does not start with A-Z")
    if "Aearth" not in flags:
        fault("fallback flag Aearth missing")
    lt = tables["languageType"]["Data"]
    if [r["Id"] for r in lt] != list(range(11)) or [r["EnumName"] for r in lt] != LANGS:
        fault("languageType rows are not the eleven languages in value order")


def check_songs(tables, songs):
    for s in songs:
        if not (PACK / "web" / s["coverFile"]).exists():
            fault(f"cover {s['coverFile']} missing")
    lock = REPO / "content" / "art" / "covers.lock.json"
    drawn = json.loads(lock.read_text(encoding="utf-8")) if lock.exists() else {}
    for s in songs:
        want = {"title": s["title"], "singer": s["singer"], "tab": s.get("tab", "")}
        if drawn.get(s["id"]) != want:
            fault(f"cover of {s['id']} was drawn for {drawn.get(s['id'])}, the song is now {want}: run content/art/build.sh")
    local = [s for s in songs if s.get("local")]
    clip = [{k: v for k, v in r.items() if k != "Id"} for r in tables["localClip"]["Data"]]
    chart = [{k: v for k, v in r.items() if k != "Id"} for r in tables["localMusicJson"]["Data"]]
    if clip != [s["localClip"] for s in local] or chart != [s["localMusicJson"] for s in local]:
        fault("localClip/localMusicJson rows differ from songs.json")
    ids = {s["id"] for s in songs}
    for r in tables["AALabel"]["Data"]:
        unknown = [i for i in r["Order"].split(",") if i not in ids]
        if unknown:
            fault(f"AALabel {r['Name']}: unknown ids {unknown}")
        if (PACK / "packages" / (r["LoadPath"] + ".txt")).exists():
            fault(f"region probe {r['LoadPath']} is installed; the default pack must settle on All")


def check_skins():
    for skin in ["默认皮肤", "电玩城", "青蛙王子", "羽音"]:
        s = RES / "皮肤" / skin
        for name in ["初始按钮", "perfect特效"]:
            if not (s / f"{name}.png").exists():
                fault(f"{skin}: {name} missing")
        for k in (1, 2, 3):
            v = s / str(k)
            need = ["背景", "长方块/长方块", "长方块/线", "长方块/点", "长方块/点击效果"]
            if skin != "青蛙王子":
                need += ["great弹窗", "miss弹窗", "perfect弹窗"]
            for name in need:
                if not (v / f"{name}.png").exists():
                    fault(f"{skin}/{k}: {name} missing")
            if not (v / "短方块.png").exists() and not (v / "短方块1.png").exists():
                fault(f"{skin}/{k}: no short tile")
    for name in ["皮肤/默认皮肤/perfect特效", "皮肤/默认皮肤/1/判定线", "皮肤/默认皮肤/1/great弹窗",
                 "皮肤/默认皮肤/1/miss弹窗", "皮肤/默认皮肤/1/perfect弹窗"]:
        if not (RES / f"{name}.png").exists():
            fault(f"fallback {name} missing")


def check_pictures():
    roots = [RES, PACK / "web" / "fm", PACK / "packages" / "LocalSongs" / "fm", PACK / "packages" / "03失误效果.png"]
    n = 0
    for root in roots:
        for p in ([root] if root.is_file() else root.rglob("*.png")):
            d = p.read_bytes()
            n += 1
            if d[:8] != b"\x89PNG\r\n\x1a\n" or d[24] != 8 or d[25] != 6:
                fault(f"{p.relative_to(PACK)} is not an 8-bit RGBA PNG")
    return n


def check_fonts():
    # Every family of the font list is installed (the files fonts-noto-core / fonts-noto-cjk ship).
    dirs = [pathlib.Path("/usr/share/fonts/truetype/noto"), pathlib.Path("/usr/share/fonts/opentype/noto")]
    if not any(d.is_dir() for d in dirs):
        return
    fonts = json.loads((RES / "Font" / "fonts.json").read_text(encoding="utf-8"))
    for key, spec in fonts.items():
        for fam in [f"{spec['family']}:{spec['style']}", *spec["fallback"]]:
            family, style = fam.split(":")
            if "CJK" in family:
                name = f"Noto{'Serif' if 'Serif' in family else 'Sans'}CJK-{style}.ttc"
            else:
                name = family.replace(" ", "") + f"-{style}.ttf"
            if not any((d / name).exists() for d in dirs):
                fault(f"font {key}: {fam} ({name}) is not installed")


def check_words():
    for p in [RES / "屏蔽词.txt", PACK / "web" / "BlockWords.txt"]:
        text = p.read_text(encoding="utf-8")
        if not text or "\r" in text or "" in text.split("\n"):
            fault(f"{p.name}: empty entry or CR")


def check_ceilings():
    # Json/AllPoint against the charts, with the game binary named by --cadenza (if it is built).
    if "--cadenza" not in sys.argv:
        return
    binary = pathlib.Path(sys.argv[sys.argv.index("--cadenza") + 1])
    if not binary.exists():
        print(f"check_pack: {binary} not built; ceilings not checked")
        return
    out = REPO / "content" / "pack" / "resources" / "Json" / "AllPoint.json"
    with tempfile.TemporaryDirectory() as tmp:
        fresh = pathlib.Path(tmp) / "AllPoint.json"
        subprocess.run([str(binary), "pack", "allpoint", "--out", str(fresh), str(REPO / "content" / "pack")],
                       capture_output=True, text=True)
        if not fresh.exists() or fresh.read_text(encoding="utf-8") != out.read_text(encoding="utf-8"):
            fault("Json/AllPoint does not match the charts: run cadenza pack allpoint")


def main():
    songs = json.loads((REPO / "content" / "songs" / "songs.json").read_text(encoding="utf-8"))["songs"]
    tables = check_tables()
    check_language(tables, songs)
    check_songs(tables, songs)
    check_skins()
    n = check_pictures()
    check_words()
    check_fonts()
    check_ceilings()
    for f in faults:
        print("check_pack:", f, file=sys.stderr)
    print(f"check_pack: {n} pictures, {len(tables['language']['Data'])} language rows, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
