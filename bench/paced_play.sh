#!/usr/bin/env bash
# CPU share of paced play on a desktop: vcsplay runs a game at 60 frames per second for
# a while at each window scale, then its window is closed; /usr/bin/time's user + sys
# over wall time is the share of one core it used (the X server's own work not counted).
#   bench/paced_play.sh <build-dir> [ROM] [seconds]     (needs DISPLAY, e.g. Xvfb 1920x1080x24)
# Targets: at most 10 % of one core at scale 2, 3 % at scale 3 (a 24-bit display).
# VCS_SCALES chooses the scales (default 1 2 3).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
rom=$(realpath "${2:-$src/../shared/testdata/homebrew/flappy/flappy.bin}")
seconds=${3:-20}
[ -n "${DISPLAY:-}" ] || { echo "needs DISPLAY" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$src/scripts/make-home" "$tmp/home" "$build" >/dev/null 2>&1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for scale in ${VCS_SCALES:-1 2 3}; do
  (cd "$tmp/home" && exec /usr/bin/time -f "%U %S %e" -o "$tmp/time" \
     "$build/handheld/vcsplay" "$rom" --scale "$scale" >/dev/null 2>&1) &
  timer=$!
  sleep "$seconds"
  # SIGTERM to the program (the child of time) is the window's close request: an orderly exit.
  kill -TERM "$(pgrep -P "$timer")" 2>/dev/null || true
  wait "$timer" || true
  read -r user sys wall < "$tmp/time"
  echo "scale $scale: user ${user}s sys ${sys}s wall ${wall}s -> $(echo "scale=1; 100 * ($user + $sys) / $wall" | bc) % of one core"
done
