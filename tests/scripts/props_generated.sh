#!/bin/bash
# The built-in game table in data/ is what tools/gen_props.py makes of the source list.
set -u
SRC="$2"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
python3 "$SRC/tools/gen_props.py" table "$SRC/tools/props/games.txt" "$TMP" || { echo "FAIL: generator"; exit 1; }
status=0
for f in DefProps.hpp DefProps.cpp; do
  if ! cmp -s "$TMP/$f" "$SRC/data/$f"; then
    echo "FAIL: data/$f is out of date: run python3 tools/gen_props.py table tools/props/games.txt data"
    status=1
  fi
done
# A broken source list is refused rather than turned into a table.
printf '"Cartridge.MD5" "xyz"\n""\n' > "$TMP/bad.txt"
if python3 "$SRC/tools/gen_props.py" table "$TMP/bad.txt" "$TMP/out" 2> /dev/null; then
  echo "FAIL: a record with a malformed MD5 was accepted"
  status=1
fi
printf '"Cartridge.MD5" "0123456789abcdef0123456789abcdef"\n' > "$TMP/open.txt"
if python3 "$SRC/tools/gen_props.py" table "$TMP/open.txt" "$TMP/out" 2> /dev/null; then
  echo "FAIL: a record without its terminator line was accepted"
  status=1
fi
[ $status -eq 0 ] && echo "props_generated: up to date"
exit $status
