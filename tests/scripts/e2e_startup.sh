#!/usr/bin/env bash
# Start-up failures of the program: each prints one clear line and ends with status 1.
#   e2e_startup.sh <build-dir> <source-dir>
set -uo pipefail
build=$1
src=$2
build=$(cd "$build" && pwd)
prog="$build/handheld/vcsplay"
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# expect <name> <dir> <stream: out|err> <exact line> [env...]
expect() {
  local name=$1 dir=$2 stream=$3 line=$4
  shift 4
  (cd "$dir" && env "$@" timeout 20 "$prog" >"$tmp/out" 2>"$tmp/err" </dev/null)
  local rc=$? bad=0
  local text
  text=$(cat "$tmp/$stream")
  if [ "$rc" != 1 ]; then
    echo "FAIL $name: exit status $rc, want 1"; bad=1
  fi
  if [ "$text" != "$line" ]; then
    echo "FAIL $name: $stream was:"; cat "$tmp/$stream"; echo "want: $line"; bad=1
  fi
  if [ "$bad" = 0 ]; then echo "ok   $name"; else fail=1; fi
}

# A home directory without the font.
mkdir -p "$tmp/nofont"
expect "missing font" "$tmp/nofont" err \
  "ERROR: Couldn't open font 'font.ttf': No such file or directory"

# No usable video driver.
expect "no video" "$tmp/nofont" err \
  "ERROR: Couldn't initialise SDL: No available video device" SDL_VIDEODRIVER=no-such-driver

# The font but no keyboard skin.
mkdir -p "$tmp/noskin"
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$tmp/noskin/font.ttf"
expect "no skin" "$tmp/noskin" out "no keyboard skin in ./graphics/ directory !"

# A skin with an image missing.
mkdir -p "$tmp/brokenskin/graphics"
cp "$tmp/noskin/font.ttf" "$tmp/brokenskin/"
cp -R "$src/assets/graphics/default" "$tmp/brokenskin/graphics/default"
rm "$tmp/brokenskin/graphics/default/nums_s_c.png"
expect "broken skin" "$tmp/brokenskin" out "can't load image ./graphics/default//nums_s_c.png"

exit $fail
