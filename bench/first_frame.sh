#!/usr/bin/env bash
# Time from exec to the first game frame on the screen, the median of 10 starts:
# `vcsplay ROM` on a virtual display, its window polled (xwd) until the game's picture
# shows; the polling adds up to a few tens of milliseconds.
#   bench/first_frame.sh <build-dir> [ROM]      (starts its own Xvfb)
# Target: at most 0.2 s.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
rom=$(realpath "${2:-$src/../shared/testdata/homebrew/flappy/flappy.bin}")
. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 800x600x24
"$src/scripts/make-home" "$tmp/home" "$build" >/dev/null 2>&1 || fail "make-home"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
times=()
for run in $(seq 10); do
  t0=$(date +%s%N)
  (cd "$tmp/home" && exec "$build/handheld/vcsplay" "$rom" >/dev/null 2>&1) &
  vcs_pid=$!
  shown=""
  for _ in $(seq 400); do
    win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
    if [ -n "$win" ]; then
      lit=$(xwd -id "$win" -silent 2>/dev/null | convert xwd:- -format '%[fx:maxima]' info: 2>/dev/null)
      if [ -n "$lit" ] && [ "$lit" != 0 ]; then shown=$(date +%s%N); break; fi
    fi
    sleep 0.005
  done
  kill -TERM "$vcs_pid" 2>/dev/null; wait "$vcs_pid" 2>/dev/null; vcs_pid=""
  [ -n "$shown" ] || fail "run $run: no picture"
  times+=( $(( (shown - t0) / 1000000 )) )
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n '5p;6p' | awk '{ s += $1 } END { print s / 2 }')
echo "first frame after exec (ms): $sorted-> median $median ms"
