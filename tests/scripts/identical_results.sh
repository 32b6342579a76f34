#!/bin/bash
# Pictures and machine states stay exactly as recorded: every homebrew image of the
# test data and every test cartridge built here, run for 300 and 3,000 frames on both
# interpreters, idle and with scripted input, gives the frame-md5 and the saved-state
# bytes (their md5) listed in identical_results.sums. Work that only makes the
# emulation faster must leave every row unchanged; a change that is meant to alter a
# picture re-records the rows it alters.
#
#   identical_results.sh BUILD SOURCE            compare
#   identical_results.sh BUILD SOURCE --record   rewrite identical_results.sums
#
# The 300-frame rows run on BUILD's runner. The 3,000-frame rows run there too when
# BUILD is not a sanitizer build, or on VCS_FAST_RUNNER when that names a release
# runner of the same code (ten times faster); a sanitizer build without one runs its
# own for the long rows of the four games only (LONG_GAMES), to stay quick.
set -u
BUILD="$1"
SRC="$2"
MODE="${3:-compare}"
RUN="$BUILD/tools/runner/vcsplay-run"
DATA="${VCS_TESTDATA_DIR:-$SRC/../shared/testdata}"
SUMS="$SRC/tests/scripts/identical_results.sums"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

[ -x "$RUN" ] || { echo "FAIL: $RUN not built"; exit 1; }

# The runner for the long rows.
LONG_RUN=""
if ! grep -q '^VCS_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
  LONG_RUN="$RUN"
elif [ -n "${VCS_FAST_RUNNER:-}" ] && [ -x "$VCS_FAST_RUNNER" ]; then
  LONG_RUN="$VCS_FAST_RUNNER"
fi
LONG_GAMES=""
if [ -z "$LONG_RUN" ]; then
  LONG_RUN="$RUN"
  LONG_GAMES="flappy.bin zombie_chase.bas.bin bbstarfield.bas.bin boing26.bin"
fi
if [ "$MODE" = "--record" ] && [ -n "$LONG_GAMES" ]; then
  echo "FAIL: recording needs a runner that is not a sanitizer build"
  exit 1
fi

# Input over the whole run: console reset, then fire presses and joystick moves in all
# four directions, spread to frame 2,900 so the long runs see a game in play.
EVENTS=(--event 3:10:1 --event 5:10:0)
for f in $(seq 20 240 2900); do
  EVENTS+=(--event $f:15:1 --event $((f + 4)):15:0
           --event $((f + 10)):14:1 --event $((f + 70)):14:0
           --event $((f + 80)):11:1 --event $((f + 110)):11:0
           --event $((f + 120)):13:1 --event $((f + 180)):13:0
           --event $((f + 190)):12:1 --event $((f + 215)):12:0
           --event $((f + 150)):15:1 --event $((f + 152)):15:0)
done

# The images, named relative to the data directory or the build's ROM directory.
images=()
for rom in "$DATA"/homebrew/*/*.bin; do
  [ -f "$rom" ] && images+=("homebrew/${rom#"$DATA"/homebrew/}")
done
for rom in "$BUILD"/roms/*.bin; do
  [ -f "$rom" ] && images+=("roms/$(basename "$rom")")
done
path() { case "$1" in roms/*) echo "$BUILD/$1" ;; *) echo "$DATA/$1" ;; esac; }

# One row: "IMAGE CPU INPUT FRAMES FRAME-MD5 STATE-MD5", or nothing when the image is
# refused (its error in $TMP/err).
row() {
  local runner=$1 image=$2 cpu=$3 input=$4 frames=$5 out
  local args=(--cpu "$cpu" --frames "$frames" --save-state "$TMP/s.sta")
  [ "$input" = input ] && args+=("${EVENTS[@]}")
  rm -f "$TMP/s.sta"
  out=$("$runner" "${args[@]}" "$(path "$image")" 2> "$TMP/err") || return 1
  echo "$image $cpu $input $frames $(echo "$out" | sed -n 's/^frame-md5: //p') $(md5sum < "$TMP/s.sta" | cut -d' ' -f1)"
}

if [ "$MODE" = "--record" ]; then
  {
    echo "# image cpu input frames frame-md5 state-md5 (written by identical_results.sh --record)"
    for image in "${images[@]}"; do
      for cpu in high low; do
        for input in idle input; do
          for frames in 300 3000; do
            runner="$RUN"; [ $frames -gt 300 ] && runner="$LONG_RUN"
            row "$runner" "$image" $cpu $input $frames || { echo "skip: $image ($(head -1 "$TMP/err"))" >&2; continue 4; }
          done
        done
      done
    done
  } > "$TMP/sums"
  mv "$TMP/sums" "$SUMS"
  echo "recorded $(grep -vc '^#' "$SUMS") rows in $SUMS"
  exit 0
fi

[ -f "$SUMS" ] || { echo "FAIL: $SUMS missing"; exit 1; }
[ -z "$LONG_GAMES" ] || echo "note: sanitizer build and no fast runner: 3000-frame rows of $LONG_GAMES only"
checked=0
while read -r image cpu input frames want_frame want_state; do
  case "$image" in ''|'#'*) continue ;; esac
  runner="$RUN"
  if [ "$frames" -gt 300 ]; then
    if [ -n "$LONG_GAMES" ]; then
      case " $LONG_GAMES " in *" $(basename "$image") "*) ;; *) continue ;; esac
    fi
    runner="$LONG_RUN"
  fi
  [ -f "$(path "$image")" ] || { fail "$image: recorded but missing"; continue; }
  if ! got=$(row "$runner" "$image" "$cpu" "$input" "$frames"); then
    fail "$image $cpu $input $frames: refused now ($(head -1 "$TMP/err"))"
    continue
  fi
  want="$image $cpu $input $frames $want_frame $want_state"
  [ "$got" = "$want" ] || fail "changed: $got (recorded: $want_frame $want_state)"
  checked=$((checked + 1))
done < "$SUMS"
# Images nobody recorded (a new test cartridge, a scheme that loads now) are named so
# that they get recorded.
for image in "${images[@]}"; do
  grep -q "^$image " "$SUMS" || echo "note: $image not recorded"
done
[ $checked -ge 40 ] || fail "only $checked rows checked"
[ $fails -eq 0 ] && echo "identical_results: $checked rows unchanged"
exit $fails
