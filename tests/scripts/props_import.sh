#!/bin/bash
# The game-table importer: the generated part of tools/props/games.txt is what it makes
# of the two catalogues, and on a small fixture of both sources it joins on SHA-1, maps
# slot names (an exact scheme over the other source's hint, a family left to the hint,
# an unmapped slot reported), takes controllers and TV systems (a contradiction leaves
# the format out), and keeps an image only the software list knows as a SHA-1 record.
set -u
SRC="$2"
GEN="$SRC/tools/gen_props.py"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

META="${VCS_TESTDATA_DIR:-$SRC/../shared/testdata}/metadata"
if [ -f "$META/mame_softlist_a2600.xml" ]; then
  cp "$SRC/tools/props/games.txt" "$TMP/games.txt"
  python3 "$GEN" import "$META/atari2600_md5_metadata.tsv" "$META/mame_softlist_a2600.xml" \
    "$TMP/games.txt" 2> "$TMP/real.log" || fail "import of the catalogues"
  cmp -s "$TMP/games.txt" "$SRC/tools/props/games.txt" ||
    fail "tools/props/games.txt is not what the importer makes of the catalogues"
else
  echo "note: $META not found; the catalogue check is skipped"
fi

T=$'\t'
{
  echo "md5${T}sha1${T}crc32${T}size${T}nointro_name${T}nointro_region${T}tosec_romname${T}tosec_video${T}tosec_flags${T}oscr_mapper"
  echo "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA${T}1111111111111111111111111111111111111111${T}0${T}2048${T}Video Life (USA)${T}${T}${T}${T}${T}20 2K"
  echo "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB${T}2222222222222222222222222222222222222222${T}0${T}16384${T}Dark Chambers (USA)${T}${T}${T}${T}${T}06 Atari 16K with RAM (F6SC)"
  echo "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC${T}3333333333333333333333333333333333333333${T}0${T}8192${T}Col N (Europe)${T}${T}Col N (198x)(X)(NTSC).bin${T}NTSC${T}${T}"
  echo "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD${T}4444444444444444444444444444444444444444${T}0${T}16384${T}Four (USA)${T}${T}${T}${T}${T}F6 Atari 16K"
  echo "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE${T}6666666666666666666666666666666666666666${T}0${T}8192${T}Stargate (USA)${T}${T}${T}${T}${T}06 Atari 16K with RAM (F6SC)"
} > "$TMP/f.tsv"

rom() {  # rom NAME SIZE SHA1 SLOT [sharedfeat lines]
  local name="$1" size="$2" sha1="$3" slot="$4"; shift 4
  echo " <software name=\"$name\"><description>$name</description><year>1983</year><publisher>Pub</publisher>"
  for f in "$@"; do echo "  <sharedfeat name=\"${f%%=*}\" value=\"${f#*=}\" />"; done
  echo "  <part name=\"cart\" interface=\"a2600_cart\"><feature name=\"slot\" value=\"$slot\" />"
  echo "   <dataarea name=\"rom\" size=\"$size\"><rom name=\"x.bin\" size=\"$size\" crc=\"0\" sha1=\"$sha1\"/></dataarea></part></software>"
}
{
  echo '<?xml version="1.0"?>'
  echo '<softwarelist name="a2600">'
  rom videolife 2048 1111111111111111111111111111111111111111 a26_cv
  rom darkchambers 16384 2222222222222222222222222222222222222222 a26_f6
  rom coln 8192 3333333333333333333333333333333333333333 a26_e0 compatibility=PAL joyport1_default=pad
  rom four 16384 4444444444444444444444444444444444444444 a26_fv
  rom onlyhere 8192 5555555555555555555555555555555555555555 a26_fe compatibility=PAL \
    joyport1_default=keypad joyport2_default=wheel
  rom stargate 8192 6666666666666666666666666666666666666666 a26_f8
  echo '</softwarelist>'
} > "$TMP/f.xml"
printf '; hand-written part\n\n; ==== generated from an older import\n"Cartridge.MD5" "old"\n""\n' > "$TMP/f.txt"

python3 "$GEN" import "$TMP/f.tsv" "$TMP/f.xml" "$TMP/f.txt" 2> "$TMP/f.log" || fail "fixture import"
python3 "$GEN" table "$TMP/f.txt" "$TMP/out" || fail "fixture table"

record() {  # the record holding the text $1
  awk -v k="$1" 'index($0, k) { on = 1 } on { print } on && $0 == "\"\"" { exit }' "$TMP/f.txt"
}
expect() {  # expect TEXT LINE...: the record holding TEXT has every LINE
  local rec
  rec=$(record "$1"); shift
  for line in "$@"; do
    grep -qxF "$line" <<< "$rec" || fail "record lacks $line: $rec"
  done
}
lacks() {  # lacks TEXT KEY: the record holding TEXT has no KEY line
  record "$1" | grep -qF "\"$2\"" && fail "record of $1 has $2: $(record "$1")"
}
expect aaaaaaaa '"Cartridge.Type" "CV"' '"Cartridge.Manufacturer" "Pub"'   # slot over the 2K hint
expect bbbbbbbb '"Cartridge.Type" "F6SC"'                                 # family: the hint says
expect cccccccc '"Cartridge.Type" "E0"' '"Controller.Left" "Paddles"'
lacks cccccccc Display.Format                                               # PAL vs NTSC: none
lacks cccccccc Controller.Right
lacks dddddddd Cartridge.Type                                               # fv: left to detection
lacks eeeeeeee Cartridge.Type                                               # hint of another size
expect '"5555555555555555555555555555555555555555"' '"Cartridge.Type" "FE"' \
  '"Controller.Left" "Keyboard"' '"Controller.Right" "Driving"' '"Display.Format" "PAL"' \
  '"Cartridge.Name" "onlyhere (1983) (Pub)"'
lacks 55555555 Cartridge.MD5
grep -q '"old"' "$TMP/f.txt" && fail "the old generated section was kept"
grep -q '; hand-written part' "$TMP/f.txt" || fail "the hand-written part was lost"
grep -q "CC0-1.0" "$TMP/out/DefProps.cpp" || fail "the software list's attribution is missing"
grep -q "CC BY-SA 4.0" "$TMP/out/DefProps.cpp" || fail "the TSV's attribution is missing"
grep -q "slot a26_fv (1 images) maps to no type" "$TMP/f.log" || fail "unmapped slot not reported: $(cat "$TMP/f.log")"
grep -q "MD5 rows: 5 (5 joined" "$TMP/f.log" || fail "join count: $(cat "$TMP/f.log")"
grep -q "kDefPropsSha1Rows = 1;" "$TMP/out/DefProps.hpp" || fail "SHA-1 table size"
grep -q "kDefPropsGames = 5;" "$TMP/out/DefProps.hpp" || fail "MD5 table size"

# A SHA-1 record that also names an MD5, or a malformed SHA-1, is refused.
printf '"Cartridge.SHA1" "12"\n""\n' > "$TMP/bad.txt"
python3 "$GEN" table "$TMP/bad.txt" "$TMP/bad" 2> /dev/null && fail "a malformed SHA-1 was accepted"

[ $status -eq 0 ] && echo "props_import: ok"
exit $status
