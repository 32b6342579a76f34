#!/usr/bin/env python3
"""Built-in game database generator.

  gen_props.py import TSV GAMES_TXT
      Rewrites the generated section of the source list GAMES_TXT (everything after the
      marker line) from the metadata TSV; the hand-written records above the marker are
      kept and win over a generated record with the same MD5.

  gen_props.py table GAMES_TXT OUT_DIR
      Writes OUT_DIR/DefProps.hpp and OUT_DIR/DefProps.cpp: the records of GAMES_TXT as a
      4095-row complete binary search tree in breadth-first order (children of row i are
      rows 2i+1 and 2i+2, an in-order walk visits the MD5 values in ascending order).

The source list uses the user database record format: lines "key" "value", a record
ends with a line that is exactly "", lines starting with ';' are comments.
"""
import csv
import os
import re
import sys

KEYS = [
    "Cartridge.MD5", "Cartridge.Manufacturer", "Cartridge.ModelNo", "Cartridge.Name",
    "Cartridge.Note", "Cartridge.Rarity", "Cartridge.Sound", "Cartridge.Type",
    "Console.LeftDifficulty", "Console.RightDifficulty", "Console.TelevisionType",
    "Console.SwapPorts", "Controller.Left", "Controller.Right", "Display.Format",
    "Display.XStart", "Display.Width", "Display.YStart", "Display.Height",
    "Display.Phosphor", "Emulation.HmoveBlanks",
]
ROWS = 4095
MARKER = "; ==== generated from atari2600_md5_metadata.tsv by tools/gen_props.py import: do not edit below ===="
ATTRIBUTION = ("Game titles, digests and TV systems from the No-Intro and TOSEC catalogues via "
               "github.com/libretro/libretro-database @ 6fd53f98 (CC BY-SA 4.0); bank-switching "
               "hints from github.com/oscartreader/oscr-databases @ cce44454.")

# Mapper hint -> (type name, the only image size it is believed for).
MAPPERS = {
    "20 2K": ("2K", 2048),
    "40 Default (4K)": ("4K", 4096),
    "F8 Atari 8K": ("F8", 8192),
    "F6 Atari 16K": ("F6", 16384),
    "F4 Atari 32K": ("F4", 32768),
    "06 Atari 16K with RAM (F6SC)": ("F6SC", 16384),
    "08 Atari 8K with RAM (F8SC)": ("F8SC", 8192),
    "E0 Parker Bros 8K": ("E0", 8192),
    "E7 M-Network 16K": ("E7", 16384),
    "3F Tigervision (8K)": ("3F", 8192),
    "FA CBS RAM Plus 12K": ("FASC", 12288),
    "FE Activision 8K": ("FE", 8192),
    "F0 Megaboy 64K": ("MB", 65536),
    'C0 "CV" Commavid 2K': ("CV", 2048),
}


def read_records(path):
    """Records of a source list, parsed the way the emulator's record reader does."""
    records = []
    cur = None
    with open(path, encoding="utf-8", newline="\n") as f:
        for raw in f:
            line = raw.rstrip("\n").replace("\t", "")
            if not line or line.startswith(";"):
                continue
            if line == '""':
                if cur is not None:
                    records.append(cur)
                cur = None
                continue
            q = [m.start() for m in re.finditer('"', line)][:4]
            if len(q) < 4:
                raise SystemExit(f"{path}: malformed line: {line!r}")
            key, value = line[q[0] + 1:q[1]], line[q[2] + 1:q[3]]
            if key not in KEYS:
                raise SystemExit(f"{path}: unknown key {key!r}")
            cur = cur or {}
            cur[key] = value
    if cur is not None:
        raise SystemExit(f"{path}: last record has no terminator line")
    return records


def format_record(rec, out):
    for k in KEYS:
        if rec.get(k):
            out.append(f'"{k}" "{rec[k]}"')
    out.append('""')
    out.append("")


def import_tsv(tsv, games):
    with open(games, encoding="utf-8") as f:
        text = f.read()
    head = text.split(MARKER)[0].rstrip("\n") + "\n\n"
    out = [MARKER, "; " + ATTRIBUTION, ""]
    with open(tsv, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    for r in sorted(rows, key=lambda r: r["md5"].lower()):
        rec = {"Cartridge.MD5": r["md5"].strip().lower()}
        tosec = r["tosec_romname"].strip()
        name = r["nointro_name"].strip() or re.sub(r"\.(bin|a26)$", "", tosec, flags=re.I)
        rec["Cartridge.Name"] = name.replace('"', "'")
        m = re.search(r"\((\d{4}(?:-\d\d){0,2}|19xx|198x|199x|20xx)\)\(([^)]*)\)", tosec)
        if m and m.group(2) != "-":
            rec["Cartridge.Manufacturer"] = m.group(2).replace('"', "'")
        video = r["tosec_video"].strip()
        if video in ("PAL", "NTSC", "SECAM"):
            rec["Display.Format"] = video
        hint = MAPPERS.get(r["oscr_mapper"].strip())
        if hint and int(r["size"]) == hint[1]:
            rec["Cartridge.Type"] = hint[0]
        format_record(rec, out)
    with open(games, "w", encoding="utf-8") as f:
        f.write(head + "\n".join(out))


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_table(games, out_dir):
    records = {}
    for rec in read_records(games):
        md5 = rec["Cartridge.MD5"]
        if not re.fullmatch(r"[0-9a-f]{32}", md5):
            raise SystemExit(f"{games}: bad MD5 {md5!r}")
        records.setdefault(md5, rec)  # the first record of an MD5 wins (hand rows come first)
    keys = sorted(records)
    if len(keys) > ROWS:
        raise SystemExit(f"{len(keys)} records do not fit {ROWS} rows")
    table = [None] * ROWS

    def place(lo, hi, idx):
        if lo > hi:
            return
        mid = (lo + hi + 1) // 2
        table[idx] = records[keys[mid]]
        place(lo, mid - 1, 2 * idx + 1)
        place(mid + 1, hi, 2 * idx + 2)

    place(0, len(keys) - 1, 0)

    header = f"""// GENERATED by tools/gen_props.py from tools/props/games.txt: do not edit.
// {ATTRIBUTION}
#ifndef DEFPROPS_HPP
#define DEFPROPS_HPP

// The built-in game database: a complete binary search tree of 12 levels in
// breadth-first order. Row i's children are rows 2i+1 (smaller MD5) and 2i+2 (larger);
// field f of a row is the value of property key f. A null or empty field has no value;
// an empty row (all null) is a leaf and has only empty rows below it.
static constexpr int kDefPropsRows = {ROWS};
static constexpr int kDefPropsFields = {len(KEYS)};
static constexpr int kDefPropsGames = {len(keys)};
extern const char* const DefProps[kDefPropsRows][kDefPropsFields];

#endif
"""
    lines = [f"// GENERATED by tools/gen_props.py from tools/props/games.txt: do not edit.",
             f"// {ATTRIBUTION}",
             '#include "DefProps.hpp"', "",
             "const char* const DefProps[kDefPropsRows][kDefPropsFields] = {"]
    for i, rec in enumerate(table):
        if rec is None:
            lines.append(f"  {{}},  // {i}")
            continue
        vals = [rec.get(k, "") for k in KEYS]
        while vals and vals[-1] == "":
            vals.pop()
        body = ", ".join(c_string(v) if v else "nullptr" for v in vals)
        lines.append(f"  {{ {body} }},  // {i}")
    lines.append("};")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "DefProps.hpp"), "w", encoding="utf-8") as f:
        f.write(header)
    with open(os.path.join(out_dir, "DefProps.cpp"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) == 4 and argv[1] == "import":
        import_tsv(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "table":
        write_table(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
