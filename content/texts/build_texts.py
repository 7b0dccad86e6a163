#!/usr/bin/env python3
"""Builds the table file, the blocked-word lists and the advert position file of the pack.

Inputs (this folder): ui_texts.tsv (interface texts, eleven languages), countries.json
(country names, see import_countries.py), regions.json, blocked_words.txt, pos.json, and
content/songs/songs.json (song ids, local songs, table rows). Outputs under content/pack/:
resources/TableTool/allInOne.txt, resources/屏蔽词.txt, web/BlockWords.txt, web/Pos.json.
The output depends only on the inputs, so running it twice gives identical files.
"""
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
CONTENT = HERE.parent
PACK = CONTENT / "pack"

LANGUAGES = ["Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German",
             "Italian", "French", "Turkish", "Thai", "Russian"]
SHOW_NAMES = ["简体中文", "English", "Português", "Español", "Tiếng Việt", "Deutsch",
              "Italiano", "Français", "Türkçe", "ประเทศไทย", "русский"]


def table(rows, int_key="Id", str_key="Name"):
    """A table object with its stored indexes: "id" over Id and "name" over Name."""
    int_index, str_index = {}, {}
    for i, row in enumerate(rows):
        key = str(row[int_key])
        if key in int_index:
            raise SystemExit(f"duplicate id {key}")
        int_index[key] = i
        if str_key and str_key in row:
            name = row[str_key]
            if name in str_index:
                raise SystemExit(f"duplicate name {name!r}")
            str_index[name] = i
    string_keys = {"name": str_index} if str_key else {}
    return {"Data": rows, "IntKeys": {"id": int_index}, "StringKeys": string_keys}


def with_ids(rows):
    return [{"Id": i + 1, **row} for i, row in enumerate(rows)]


def read_ui_texts():
    rows = []
    for n, line in enumerate((HERE / "ui_texts.tsv").read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) != 1 + len(LANGUAGES):
            raise SystemExit(f"ui_texts.tsv:{n}: {len(cells)} cells")
        if any(c == "" for c in cells):
            raise SystemExit(f"ui_texts.tsv:{n}: empty cell")
        rows.append((cells[0], dict(zip(LANGUAGES, cells[1:]))))
    return rows


def load_songs():
    path = CONTENT / "songs" / "songs.json"
    if not path.exists():
        print("build_texts: content/songs/songs.json missing; song rows left empty", file=sys.stderr)
        return {"songs": [], "default_order": [], "catalogue_resource": "MusicLib/AllMusicInfo"}
    return json.loads(path.read_text(encoding="utf-8"))


def example_tables():
    # The exporter's column kinds; the game reads none of these, but they load like the others.
    values = with_ids([
        {"Name": "speed", "IntValue": 4, "FloatValue": 1.5, "BoolValue": True, "StringValue": "fast"},
        {"Name": "lives", "IntValue": 3, "FloatValue": 0.0, "BoolValue": False, "StringValue": "three"},
    ])
    arrays = with_ids([
        {"Name": "lanes", "IntArray": [0, 1, 2, 3], "FloatArray": [0.125, 0.375, 0.625, 0.875],
         "StringArray": ["left", "centre-left", "centre-right", "right"]},
        {"Name": "empty", "IntArray": [], "FloatArray": [], "StringArray": []},
    ])
    enums = with_ids([
        {"Name": "chinese", "Language": "Chinese", "Languages": ["Chinese"]},
        {"Name": "latin", "Language": "English", "Languages": ["English", "Portuguese", "Spanish",
                                                             "German", "Italian", "French"]},
    ])
    links = with_ids([
        {"Name": "full", "ValueExample": "speed", "ArrayExamples": ["lanes", "empty"],
         "EnumExample": "latin"},
        {"Name": "blank", "ValueExample": "", "ArrayExamples": [], "EnumExample": ""},
    ])
    objects = with_ids([
        {"Name": "origin", "Position": {"X": 0.0, "Y": 0.0, "Z": 0.0},
         "Path": {"Array": [{"X": 0.0, "Y": 0.0, "Z": 0.0}, {"X": 1.0, "Y": 2.0, "Z": 0.0}]}},
    ])
    return {"valueExample": table(values), "arrayExample": table(arrays),
            "enumExample": table(enums), "linkExample": table(links),
            "objectExample": table(objects)}


def build_tables(songs):
    ids = [s["id"] for s in songs["songs"]]
    default_order = songs.get("default_order") or ids

    regions = json.loads((HERE / "regions.json").read_text(encoding="utf-8"))["regions"]
    aalabel_rows = []
    for region in regions:
        first = [i for i in region["first"] if i in ids] if ids else region["first"]
        order = first + [i for i in default_order if i not in first]
        aalabel_rows.append({"Name": region["Name"],
                             "LoadPath": f"Region/{region['Name']}/AALabel",
                             "Order": ",".join(order)})

    local = [s for s in songs["songs"] if s.get("local")]
    local_clip = [dict(s["localClip"]) for s in local]
    local_json = [dict(s["localMusicJson"]) for s in local]
    local_cover = [{"Name": f"{s['id']}.png", "LoadPath": f"LocalSongs/fm/{s['id']}"} for s in local]
    music_table = [{"Name": "ALL", "Pt": "", "Localpath": songs.get("catalogue_resource", "MusicLib/AllMusicInfo")}]

    language_type = [{"Id": i, "Name": name, "EnumName": name, "ShowName": show}
                     for i, (name, show) in enumerate(zip(LANGUAGES, SHOW_NAMES))]

    language_rows = []
    seen = set()

    def add(key, texts):
        if key in seen:
            raise SystemExit(f"language key {key!r} twice")
        seen.add(key)
        row = {"Id": len(language_rows) + 1, "Name": key}
        for lang in LANGUAGES:
            row[lang] = {"StringValue": texts[lang]}
        language_rows.append(row)

    for key, texts in read_ui_texts():
        add(key, texts)
    countries = json.loads((HERE / "countries.json").read_text(encoding="utf-8"))
    for code in sorted(countries):
        add(code, countries[code])

    tables = {
        "AALabel": table(with_ids(aalabel_rows)),
        "localClip": table(with_ids(local_clip)),
        "localCover": table(with_ids(local_cover)),
        "localMusicJson": table(with_ids(local_json)),
        "MusicTable": table(with_ids(music_table)),
    }
    tables.update(example_tables())
    tables["languageType"] = table(language_type, str_key="Name")
    tables["language"] = table(language_rows)
    return tables, sorted(countries)


def blocked_words():
    lines = (HERE / "blocked_words.txt").read_text(encoding="utf-8").split("\n")
    words = [w for w in lines if w and not w.startswith("#")]
    if len(set(words)) != len(words):
        raise SystemExit("blocked_words.txt has duplicates")
    # No final line feed: the piece after it would be an empty entry, which every name contains.
    return "\n".join(words)


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8", newline="")


def main():
    songs = load_songs()
    tables, countries = build_tables(songs)
    write(PACK / "resources" / "TableTool" / "allInOne.txt",
          json.dumps(tables, ensure_ascii=False, separators=(",", ":")))
    words = blocked_words()
    write(PACK / "resources" / "屏蔽词.txt", words)
    write(PACK / "web" / "BlockWords.txt", words)
    pos = json.loads((HERE / "pos.json").read_text(encoding="utf-8"))
    write(PACK / "web" / "Pos.json", json.dumps(pos, indent=1) + "\n")
    (HERE / "country_keys.txt").write_text("\n".join(countries) + "\n", encoding="utf-8")
    print(f"build_texts: {len(tables)} tables, {len(tables['language']['Data'])} language rows, "
          f"{len(countries)} countries, {words.count(chr(10)) + 1} blocked words")


if __name__ == "__main__":
    main()
