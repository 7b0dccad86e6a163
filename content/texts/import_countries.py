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
    ("CZ", "Vietnamese"): "Séc", ("MK", "Vietnamese"): "Bắc Macedonia", ("MK", "Thai"): "มาซิโดเนียเหนือ",
    ("KR", "Spanish"): "Corea del Sur", ("KP", "Spanish"): "Corea del Norte",
    ("KR", "Vietnamese"): "Hàn Quốc", ("KP", "Vietnamese"): "Triều Tiên", ("GB", "Vietnamese"): "Vương quốc Anh",
    ("US", "Russian"): "Соединённые Штаты",
    ("CD", "English"): "DR Congo", ("CD", "Portuguese"): "República Democrática do Congo",
    ("CD", "Spanish"): "República Democrática del Congo", ("CD", "Thai"): "สาธารณรัฐประชาธิปไตยคองโก",
    ("VG", "English"): "British Virgin Islands", ("VG", "Spanish"): "Islas Vírgenes Británicas",
    ("VG", "Italian"): "Isole Vergini britanniche",
    ("VI", "English"): "U.S. Virgin Islands", ("VI", "Spanish"): "Islas Vírgenes de los Estados Unidos",
    ("VI", "Italian"): "Isole Vergini americane", ("VI", "French"): "Îles Vierges des États-Unis",
    ("VI", "Turkish"): "ABD Virjin Adaları",
    ("FM", "English"): "Micronesia", ("PS", "English"): "Palestine",
    ("RU", "Portuguese"): "Rússia", ("RU", "Spanish"): "Rusia", ("RU", "German"): "Russland",
    ("RU", "French"): "Russie", ("RU", "Turkish"): "Rusya", ("RU", "Thai"): "รัสเซีย",
    ("RU", "Russian"): "Россия", ("RU", "Vietnamese"): "Nga",
    ("LA", "Portuguese"): "Laos", ("LA", "Spanish"): "Laos", ("LA", "German"): "Laos", ("LA", "French"): "Laos",
    ("LA", "Turkish"): "Laos", ("LA", "Thai"): "ลาว", ("LA", "Russian"): "Лаос", ("LA", "Vietnamese"): "Lào",
    ("SY", "Portuguese"): "Síria", ("SY", "Spanish"): "Siria", ("SY", "French"): "Syrie",
    ("SY", "Thai"): "ซีเรีย", ("SY", "Russian"): "Сирия", ("SY", "Vietnamese"): "Syria",
    ("TR", "Spanish"): "Turquía", ("TR", "Italian"): "Turchia", ("TR", "French"): "Turquie",
    ("TR", "Thai"): "ตุรกี", ("TR", "Russian"): "Турция",
    ("TW", "Portuguese"): "Taiwan", ("TW", "German"): "Taiwan", ("TW", "Italian"): "Taiwan",
}
# Names whose comma is part of the name, not an inverted "Republic of".
KEEP_COMMA = {"BQ", "SH"}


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
            value = value or e.get("common_name", e["name"])
            if ", " in value and code not in KEEP_COMMA:
                value = value.split(", ")[0]  # "Iran, Islamic Republic of" -> "Iran"
            names[col] = value
        for col in LOCALES:
            names[col] = FIXES.get((code, col), names[col])
        out[code] = names
    # The translations are iso-codes' work: its copyright file ships beside them in the pack.
    (HERE / "LICENSE-iso-codes.txt").write_text(
        pathlib.Path("/usr/share/doc/iso-codes/copyright").read_text(encoding="utf-8"), encoding="utf-8")
    (HERE / "countries.json").write_text(json.dumps(out, ensure_ascii=False, indent=1) + "\n")
    print(f"countries.json: {len(out)} countries; flags without ISO entry: {missing}")


if __name__ == "__main__":
    main()
