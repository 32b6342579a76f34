#!/usr/bin/env python3
"""Built-in game database generator.

  gen_props.py import TSV XML GAMES_TXT
      Rewrites the generated section of the source list GAMES_TXT (everything after the
      marker line) from the metadata TSV (keyed by MD5) and the software list XML (keyed
      by SHA-1), joined on SHA-1; the hand-written records above the marker are kept and
      win over a generated record of the same image. Prints what it made (rows per
      source and type, controllers, slot names it could not map) on stderr.

  gen_props.py table GAMES_TXT OUT_DIR
      Writes OUT_DIR/DefProps.hpp and OUT_DIR/DefProps.cpp: the records keyed by
      "Cartridge.MD5" as a 4095-row complete binary search tree in breadth-first order
      (children of row i are rows 2i+1 and 2i+2, an in-order walk visits the MD5 values in
      ascending order), and the records keyed by "Cartridge.SHA1" (images known only by
      that digest) as a second table sorted by SHA-1.

The source list uses the user database record format: lines "key" "value", a record
ends with a line that is exactly "", lines starting with ';' are comments. A record is
keyed by "Cartridge.MD5" or, for an image whose MD5 no source gives, "Cartridge.SHA1".

How the two sources are combined, per image (an MD5 row is a TSV row; the software
list's entry of the same SHA-1, where there is one, adds to it):
  type         the slot's type (SLOTS below) when the image size suits it; for a slot
               that names a family (F8 with or without cartridge RAM) the TSV's mapper
               hint when it is of that family and size, else nothing; for an unmapped slot
               nothing; for no slot the hint when its size fits. Nothing: detection decides.
  controllers  the list's joyport defaults and peripherals (the TSV has none).
  format       the TV system where one source states it or both agree; where they
               disagree none (the console then measures the program's frames).
  name         the TSV's No-Intro or TOSEC name; the list's description for SHA-1 rows.
"""
import csv
import os
import re
import sys
import xml.etree.ElementTree as ET

KEYS = [
    "Cartridge.MD5", "Cartridge.Manufacturer", "Cartridge.ModelNo", "Cartridge.Name",
    "Cartridge.Note", "Cartridge.Rarity", "Cartridge.Sound", "Cartridge.Type",
    "Console.LeftDifficulty", "Console.RightDifficulty", "Console.TelevisionType",
    "Console.SwapPorts", "Controller.Left", "Controller.Right", "Display.Format",
    "Display.XStart", "Display.Width", "Display.YStart", "Display.Height",
    "Display.Phosphor", "Emulation.HmoveBlanks",
]
SHA1_KEY = "Cartridge.SHA1"   # key of a source record only: the tables keep it apart
ROWS = 4095
MARKER = ("; ==== generated from atari2600_md5_metadata.tsv and mame_softlist_a2600.xml "
          "by tools/gen_props.py import: do not edit below ====")
ATTRIBUTION = ("Game titles, digests and TV systems from the No-Intro and TOSEC catalogues via "
               "github.com/libretro/libretro-database @ 6fd53f98 (CC BY-SA 4.0); bank-switching "
               "hints from github.com/oscartreader/oscr-databases @ cce44454.")
ATTRIBUTION_LIST = "Game facts from MAME's a2600 software list (CC0-1.0)."

# Image sizes each type takes (None: the scheme decides itself from any size).
TYPE_SIZES = {
    "2K": (2048,), "4K": (4096,), "F8": (8192,), "F8SC": (8192,), "F6": (16384,),
    "F6SC": (16384,), "F4": (32768,), "F4SC": (32768,), "FASC": (12288,),
    "E0": (8192,), "E7": (16384,), "FE": (8192,), "UA": (8192,), "CV": (2048, 4096),
    "3F": None, "3E": None, "DPC": (10240, 10495), "MB": (65536,), "AR": (8448, 16896, 33792),
    "X07": (65536,), "CM": (16384,), "4A50": None, "4IN1": (8192, 16384), "8IN1": (16384, 32768), "32IN1": (65536, 131072),
}

# Software-list slot name -> type name. "A|B" is a family the list does not split (the
# cartridge-RAM variant): the type is written only when the TSV's hint names one of them.
# None: no scheme here runs these images yet; they are reported and left to detection.
# A new scheme is one line here (and its sizes in TYPE_SIZES).
SLOTS = {
    "a26_2k":      "2K",
    "a26_4k":      "4K",
    "a26_f8":      "F8|F8SC",
    "a26_f8sw":    "F8|F8SC",   # F8 images dumped from other boards, same banking
    "a26_f6":      "F6|F6SC",
    "a26_f4":      "F4|F4SC",
    "a26_fa":      "FASC",
    "a26_e0":      "E0",
    "a26_e7":      "E7",
    "a26_fe":      "FE",
    "a26_ua":      "UA",
    "a26_cv":      "CV",
    "a26_3f":      "3F",
    "a26_3e":      "3E",
    "a26_dpc":     "DPC",
    "a26_dc":      "MB",        # MegaBoy's 16 banks stepped by a hot spot read
    "a26_ss":      "AR",        # the Supercharger (its BIOS image is no tape load)
    "a26_x07":     "X07",
    "a26_cm":      "CM",        # the CompuMate (the Console plugs its keyboard in)
    "a26_4a50":    "4A50",      # none in the list yet: such a record refuses the image by name
    "a26_4in1":    "4IN1",
    "a26_8in1":    "8IN1",      # the list's one image holds 8 KB games: refused by size
    "a26_32in1":   "32IN1",
    "a26_fv":      None,
    "a26_harmony": None,        # Harmony boards: the image's own driver names its scheme
}

# Software-list port default or peripheral -> controller value.
CONTROLLERS = {
    "joy": "Joystick", "pad": "Paddles", "keypad": "Keyboard", "wheel": "Driving",
    "joybstr": "Booster-Grip", "kidscontroller": "Keyboard", "Kid's Controller": "Keyboard",
}

# Mapper hint -> type name (TYPE_SIZES says which image sizes it is believed for).
MAPPERS = {
    "20 2K": "2K",
    "40 Default (4K)": "4K",
    "F8 Atari 8K": "F8",
    "F6 Atari 16K": "F6",
    "F4 Atari 32K": "F4",
    "06 Atari 16K with RAM (F6SC)": "F6SC",
    "08 Atari 8K with RAM (F8SC)": "F8SC",
    "E0 Parker Bros 8K": "E0",
    "E7 M-Network 16K": "E7",
    "3F Tigervision (8K)": "3F",
    "FA CBS RAM Plus 12K": "FASC",
    "FE Activision 8K": "FE",
    "F0 Megaboy 64K": "MB",
    'C0 "CV" Commavid 2K': "CV",
}


def size_fits(type_name, size):
    sizes = TYPE_SIZES.get(type_name, ())
    return sizes is None or size in sizes


def choose_type(slot, hint, size, report):
    """The type of an image from its slot name and the TSV's mapper hint (either may be
    None); see the module text for the rules."""
    hint_type = MAPPERS.get(hint or "")
    if hint_type and not size_fits(hint_type, size):
        hint_type = None
    if slot:
        if slot not in SLOTS:
            report.setdefault("unknown slots", set()).add(slot)
        mapped = SLOTS.get(slot)
        if mapped is None:
            report.setdefault("unmapped", {}).setdefault(slot, 0)
            report["unmapped"][slot] += 1
            return None   # the list knows better than a hint of a plain scheme
        family = mapped.split("|")
        if len(family) > 1:
            return hint_type if hint_type in family else None
        if size_fits(mapped, size):
            if hint_type and hint_type != mapped:
                report.setdefault("type contradictions", []).append(
                    f"{slot} over hint {hint_type} ({size} bytes)")
            return mapped
        report.setdefault("slot size mismatches", []).append(f"{slot}: {size} bytes")
        return hint_type
    return hint_type


def read_softlist(path):
    """{sha1: entry} of the software list's single-image entries."""
    entries = {}
    skipped = []
    for sw in ET.parse(path).getroot().iter("software"):
        roms = sw.findall(".//rom")
        if len(roms) != 1:
            skipped.append(sw.get("name"))
            continue
        rom = roms[0]
        feats = {f.get("name"): f.get("value") for f in sw.iter("feature")}
        shared = {f.get("name"): f.get("value") for f in sw.iter("sharedfeat")}
        sha1 = (rom.get("sha1") or "").lower()
        if not re.fullmatch(r"[0-9a-f]{40}", sha1) or sha1 in entries:
            skipped.append(sw.get("name"))
            continue
        left = CONTROLLERS.get(shared.get("joyport1_default", ""))
        right = CONTROLLERS.get(shared.get("joyport2_default", ""))
        if not left and feats.get("peripheral") in CONTROLLERS:
            left = CONTROLLERS[feats["peripheral"]]
        publisher = (sw.findtext("publisher") or "").strip()
        entries[sha1] = {
            "name": (sw.findtext("description") or "").strip(),
            "year": (sw.findtext("year") or "").strip(),
            "publisher": "" if publisher.startswith("<") else publisher,
            "size": int(rom.get("size"), 0),
            "slot": feats.get("slot"),
            "left": left,
            "right": right,
            "format": shared.get("compatibility") if shared.get("compatibility") in ("PAL", "NTSC") else None,
        }
    return entries, skipped


def add_list_facts(rec, entry, hint, report):
    """Type, controllers and format from the software list (and the hint) into rec."""
    t = choose_type(entry["slot"] if entry else None, hint, rec["_size"], report)
    if t:
        rec["Cartridge.Type"] = t
    if entry:
        if entry["left"] and entry["left"] != "Joystick":
            rec["Controller.Left"] = entry["left"]
        if entry["right"] and entry["right"] != "Joystick":
            rec["Controller.Right"] = entry["right"]
        if entry["format"]:
            if rec.get("Display.Format", entry["format"]) != entry["format"]:
                # The console measures the program's frames when no source says.
                report.setdefault("format contradictions", []).append(rec["Cartridge.Name"])
                rec.pop("Display.Format")
            else:
                rec["Display.Format"] = entry["format"]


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
            if key not in KEYS and key != SHA1_KEY:
                raise SystemExit(f"{path}: unknown key {key!r}")
            cur = cur or {}
            cur[key] = value
    if cur is not None:
        raise SystemExit(f"{path}: last record has no terminator line")
    return records


def format_record(rec, out):
    for k in [SHA1_KEY] + KEYS:
        if rec.get(k):
            out.append(f'"{k}" "{rec[k]}"')
    out.append('""')
    out.append("")


def clean(text):
    return text.replace('"', "'").strip()


def import_sources(tsv, xml, games, log=sys.stderr):
    with open(games, encoding="utf-8") as f:
        text = f.read()
    head = text.split("; ==== generated from")[0].rstrip("\n") + "\n\n"
    out = [MARKER, "; " + ATTRIBUTION, "; " + ATTRIBUTION_LIST, ""]
    softlist, skipped = read_softlist(xml)
    report = {}
    with open(tsv, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    records = []
    joined = set()
    for r in sorted(rows, key=lambda r: r["md5"].lower()):
        rec = {"Cartridge.MD5": r["md5"].strip().lower(), "_size": int(r["size"])}
        tosec = r["tosec_romname"].strip()
        name = r["nointro_name"].strip() or re.sub(r"\.(bin|a26)$", "", tosec, flags=re.I)
        rec["Cartridge.Name"] = clean(name)
        m = re.search(r"\((\d{4}(?:-\d\d){0,2}|19xx|198x|199x|20xx)\)\(([^)]*)\)", tosec)
        if m and m.group(2) != "-":
            rec["Cartridge.Manufacturer"] = clean(m.group(2))
        video = r["tosec_video"].strip()
        if video in ("PAL", "NTSC", "SECAM"):
            rec["Display.Format"] = video
        sha1 = r["sha1"].strip().lower()
        entry = softlist.get(sha1)
        if entry:
            joined.add(sha1)
            if not rec.get("Cartridge.Manufacturer") and entry["publisher"]:
                rec["Cartridge.Manufacturer"] = clean(entry["publisher"])
        add_list_facts(rec, entry, r["oscr_mapper"].strip(), report)
        records.append(rec)
    for sha1 in sorted(set(softlist) - joined):
        entry = softlist[sha1]
        rec = {SHA1_KEY: sha1, "_size": entry["size"]}
        name = entry["name"]
        if entry["year"] and entry["publisher"]:
            name += f" ({entry['year']}) ({entry['publisher']})"
        rec["Cartridge.Name"] = clean(name)
        if entry["publisher"]:
            rec["Cartridge.Manufacturer"] = clean(entry["publisher"])
        add_list_facts(rec, entry, None, report)
        records.append(rec)
    for rec in records:
        format_record(rec, out)
    with open(games, "w", encoding="utf-8") as f:
        f.write(head + "\n".join(out))

    md5_rows = [r for r in records if "Cartridge.MD5" in r]
    sha_rows = [r for r in records if SHA1_KEY in r]
    print(f"MD5 rows: {len(md5_rows)} ({len(joined)} joined with the software list); "
          f"SHA-1 rows: {len(sha_rows)}; software-list entries skipped: {', '.join(skipped) or 'none'}",
          file=log)
    for label, rs in (("MD5", md5_rows), ("SHA-1", sha_rows)):
        types = {}
        for r in rs:
            t = r.get("Cartridge.Type", "(detected)")
            types[t] = types.get(t, 0) + 1
        print(f"{label} rows by type: " + ", ".join(f"{t} {n}" for t, n in sorted(types.items())),
              file=log)
    ctrl = {}
    for r in records:
        for side in ("Controller.Left", "Controller.Right"):
            if r.get(side):
                ctrl[(side, r[side])] = ctrl.get((side, r[side]), 0) + 1
    print("controllers: " + ", ".join(f"{s.split('.')[1]} {v} {n}" for (s, v), n in sorted(ctrl.items())),
          file=log)
    print("PAL rows: %d" % sum(1 for r in records if r.get("Display.Format") == "PAL"), file=log)
    for slot, n in sorted(report.get("unmapped", {}).items()):
        print(f"WARNING: slot {slot} ({n} images) maps to no type here; left to detection", file=log)
    for slot in sorted(report.get("unknown slots", ())):
        print(f"WARNING: slot {slot} is not in the slot table", file=log)
    for what in ("type contradictions", "slot size mismatches", "format contradictions"):
        items = report.get(what, [])
        if items:
            print(f"{what}: {len(items)}: " + "; ".join(items), file=log)


def c_string(s):
    # "?" escaped so that "(19??)" is no trigraph.
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?") + '"'


def fields_of(rec):
    vals = [rec.get(k, "") for k in KEYS]
    while vals and vals[-1] == "":
        vals.pop()
    return ", ".join(c_string(v) if v else "nullptr" for v in vals)


def write_table(games, out_dir):
    records = {}
    by_sha1 = {}
    for rec in read_records(games):
        if SHA1_KEY in rec:
            sha1 = rec.pop(SHA1_KEY)
            if "Cartridge.MD5" in rec or not re.fullmatch(r"[0-9a-f]{40}", sha1):
                raise SystemExit(f"{games}: bad SHA-1 record {sha1!r}")
            by_sha1.setdefault(sha1, rec)
            continue
        md5 = rec.get("Cartridge.MD5", "")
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
// {ATTRIBUTION_LIST}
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

// Images known only by their SHA-1 (40 lower-case hex digits), sorted by it; the fields
// as above (the MD5 field is empty).
struct DefPropsSha1Row
{{
  const char* sha1;
  const char* fields[kDefPropsFields];
}};
static constexpr int kDefPropsSha1Rows = {len(by_sha1)};
extern const DefPropsSha1Row DefPropsSha1[kDefPropsSha1Rows];

#endif
"""
    lines = [f"// GENERATED by tools/gen_props.py from tools/props/games.txt: do not edit.",
             f"// {ATTRIBUTION}", f"// {ATTRIBUTION_LIST}",
             '#include "DefProps.hpp"', "",
             "const char* const DefProps[kDefPropsRows][kDefPropsFields] = {"]
    for i, rec in enumerate(table):
        if rec is None:
            lines.append(f"  {{}},  // {i}")
            continue
        lines.append(f"  {{ {fields_of(rec)} }},  // {i}")
    lines.append("};")
    lines.append("")
    lines.append("const DefPropsSha1Row DefPropsSha1[kDefPropsSha1Rows] = {")
    for sha1 in sorted(by_sha1):
        lines.append(f"  {{ {c_string(sha1)}, {{ {fields_of(by_sha1[sha1])} }} }},")
    lines.append("};")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "DefProps.hpp"), "w", encoding="utf-8") as f:
        f.write(header)
    with open(os.path.join(out_dir, "DefProps.cpp"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) == 5 and argv[1] == "import":
        import_sources(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "table":
        write_table(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
