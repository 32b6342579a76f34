#!/usr/bin/env bash
# The program's command line without a display: usage and version, refused arguments
# with one line and status 2, a ROM started straight away through the browser's loader
# (its directory remembered in global.cfg), and a ROM that cannot be loaded told in one
# line with the bundled game started instead.
#   desktop_cli.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
testdata=${VCS_TESTDATA_DIR:-$src/../shared/testdata}
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
rom="$testdata/homebrew/flappy/flappy.bin"
[ -f "$rom" ] || { echo "FAIL: $rom missing"; exit 1; }
romdir="$(cd "$(dirname "$rom")" && pwd -P)/"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset VCSPLAY_FULLSCREEN VCSPLAY_SCALE
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" >/dev/null 2>&1 || { echo "FAIL: make-home"; exit 1; }

# --help: usage, the desktop keys and the home directory, status 0, nothing on stderr.
(cd "$home" && "$prog" --help >"$tmp/out" 2>"$tmp/err")
rc=$?
[ $rc = 0 ] || fail "--help: status $rc"
[ ! -s "$tmp/err" ] || fail "--help wrote to stderr: $(cat "$tmp/err")"
for want in "usage: vcsplay" "--scale N" "Escape" "F12" "F11" "pad.cfg" "$home"; do
  grep -qF -- "$want" "$tmp/out" || fail "--help does not mention '$want'"
done
(cd "$home" && "$prog" --version >"$tmp/out" 2>&1) || fail "--version status"
grep -Eqx "vcsplay [0-9]+\.[0-9]+\.[0-9]+" "$tmp/out" || fail "--version: $(cat "$tmp/out")"

# Refused arguments: one line, status 2, the program does not start.
for args in "--scale 5" "--scale" "--fast" "a.bin b.bin"; do
  # shellcheck disable=SC2086
  (cd "$home" && timeout 10 "$prog" $args >"$tmp/out" 2>"$tmp/err" </dev/null)
  rc=$?
  [ $rc = 2 ] || fail "'$args': status $rc"
  [ "$(wc -l < "$tmp/err")" = 1 ] || fail "'$args': $(cat "$tmp/err")"
done

# Runs the program in the home directory with the arguments for a second, then asks it
# to close (SIGTERM is the window's close request); its status is left in $rc.
run_briefly() {
  (cd "$home" && exec "$prog" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null) &
  local pid=$!
  sleep 2
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
}

# A ROM on the command line: loaded through the browser's path, its directory kept.
run_briefly "$rom" --scale 2
[ $rc = 0 ] || fail "ROM run: status $rc: $(cat "$tmp/err")"
grep -qxF "rom_directory=$romdir" "$home/global.cfg" || fail "global.cfg: $(cat "$home/global.cfg")"
grep -q "ERROR" "$tmp/err" && fail "ROM run: $(cat "$tmp/err")"

# Missing and empty images: one line naming the file and the reason, then the bundled
# game; the ROM directory stays.
: > "$tmp/empty.bin"
for bad in "$tmp/missing.bin|No such file or directory" "$tmp/empty.bin|empty file"; do
  file=${bad%%|*}
  reason=${bad#*|}
  run_briefly "$file"
  [ $rc = 0 ] || fail "$file: status $rc"
  want="ERROR: Couldn't load $file ($reason); playing the bundled game instead"
  [ "$(grep -c . "$tmp/err")" = 2 ] || fail "$file: stderr: $(cat "$tmp/err")"
  grep -qxF "$want" "$tmp/err" || fail "$file: stderr: $(cat "$tmp/err")"
  grep -qxF "rom_directory=$romdir" "$home/global.cfg" || fail "$file changed the ROM directory"
done

[ $fails -eq 0 ] && echo "desktop_cli: all passed"
exit $fails
