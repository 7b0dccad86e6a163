#!/usr/bin/env python3
"""Writes countries.json: every flag country's name in the game's eleven languages.

Names come from Debian's iso-codes package (ISO 3166-1 and its gettext catalogues,
LGPL-2.1-or-later). Run it again only when the flag set or iso-codes changes; the pack
build reads the committed countries.json so it does not depend on the installed version.
"""
import gettext
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
ISO_JSON = pathlib.Path("/usr/share/iso-codes/json/iso_3166-1.json")
FLAGS_JSON = HERE.parent / "art" / "node_modules" / "flag-icons" / "country.json"

# Column of the language table -> gettext locale of iso-codes.
LOCALES = {
    "Chinese": "zh_CN", "English": None, "Portuguese": "pt_BR", "Spanish": "es",
    "Vietnamese": "vi", "German": "de", "Italian": "it", "French": "fr",
    "Turkish": "tr", "Thai": "th", "Russian": "ru",
}

# Short forms players expect where ISO keeps the long official name.
ENGLISH_SHORT = {
    "RU": "Russia", "VN": "Vietnam", "GB": "United Kingdom", "US": "United States",
    "CZ": "Czechia", "TR": "Türkiye",
}
# Known slips in the gettext catalogues.
FIXES = {
    ("BO", "Chinese"): "玻利维亚", ("TR", "Vietnamese"): "Thổ Nhĩ Kỳ",
    ("CZ", "Vietnamese"): "Séc", ("MK", "Vietnamese"): "Bắc Macedonia",
    ("KR", "Spanish"): "Corea del Sur", ("KP", "Spanish"): "Corea del Norte",
}


def main():
    entries = {e["alpha_2"]: e for e in json.loads(ISO_JSON.read_text())["3166-1"]}
    flags = [c["code"].upper() for c in json.loads(FLAGS_JSON.read_text()) if c.get("iso")]
    catalogues = {
        col: gettext.GNUTranslations(
            open(f"/usr/share/locale/{loc}/LC_MESSAGES/iso_3166-1.mo", "rb"))
        for col, loc in LOCALES.items() if loc
    }
    out = {}
    missing = []
    for code in sorted(flags):
        e = entries.get(code)
        if e is None:
            missing.append(code)
            continue
        names = {}
        for col in LOCALES:
            if col == "English":
                names[col] = ENGLISH_SHORT.get(code, e.get("common_name", e["name"]))
                continue
            t = catalogues[col]
            value = None
            for msgid in (e.get("common_name"), e["name"]):
                if msgid and t.gettext(msgid) != msgid:
                    value = t.gettext(msgid)
                    break
            names[col] = FIXES.get((code, col), value or e.get("common_name", e["name"]))
        out[code] = names
    # The translations are iso-codes' work: its copyright file ships beside them in the pack.
    (HERE / "LICENSE-iso-codes.txt").write_text(
        pathlib.Path("/usr/share/doc/iso-codes/copyright").read_text(encoding="utf-8"), encoding="utf-8")
    (HERE / "countries.json").write_text(json.dumps(out, ensure_ascii=False, indent=1) + "\n")
    print(f"countries.json: {len(out)} countries; flags without ISO entry: {missing}")


if __name__ == "__main__":
    main()
