#!/bin/bash
# Input movies with vcsplay-run: a run recorded with --record (input that changes the
# game's course, a frame hash every 60 frames) plays back with --play to the same frames
# and status 0, for three games on both interpreters; a movie whose input was changed is
# caught by its frame hashes (status 3, the frame named); a movie recorded from a saved
# state plays from it; a damaged or foreign movie is refused with a clear line (status 2).
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"
checked=0

EVENTS=(--event 30:15:1 --event 34:15:0 --event 90:15:1 --event 95:15:0 --event 140:11:1 --event 170:11:0
        --event 200:14:1 --event 230:14:0 --event 250:15:1 --event 251:15:0)
for rom in "$DATA/homebrew/flappy/flappy.bin" "$DATA/homebrew/boing26/boing26.bin" \
           "$DATA/homebrew/batari/zombie_chase_8kSC.bas.bin"; do
  name=$(basename "$rom")
  for cpu in high low; do
    movie="$TMP/$name-$cpu.vcsmovie"
    if ! recorded=$("$RUN" --cpu $cpu --seed 77 --frames 300 "${EVENTS[@]}" --record "$movie" "$rom" 2> "$TMP/err"); then
      fail "$name/$cpu: recording: $(cat "$TMP/err")"
      continue
    fi
    # The movie says the interpreter, the seed and the length: other options are its.
    if ! played=$("$RUN" --cpu high --seed 1 --frames 5 --play "$movie" "$rom" 2> "$TMP/err"); then
      fail "$name/$cpu: playback: $(cat "$TMP/err")"
      continue
    fi
    [ "$(echo "$played" | grep frame-md5)" = "$(echo "$recorded" | grep frame-md5)" ] ||
      fail "$name/$cpu: played back to another last frame"
    echo "$played" | grep -qx "movie: 5 frame hashes checked, all equal" ||
      fail "$name/$cpu: $(echo "$played" | grep movie:)"
    grep -q "^cpu=$cpu$" "$movie" || fail "$name/$cpu: the movie does not say its interpreter"
    # Tampered: a frame hash changed (every movie), and for flappy the first flap moved
    # two frames later, which changes the course of the bird.
    tamper() {
      "$RUN" --play "$TMP/tampered" "$rom" > "$TMP/out" 2> "$TMP/err"
      local status=$?
      [ $status = 3 ] || fail "$name/$cpu: a movie with $1 played with status $status"
      grep -qE "^ERROR: movie '.*': frame [0-9]+ shows [0-9a-f]{32}, the movie recorded [0-9a-f]{32}$" "$TMP/err" ||
        fail "$name/$cpu: $1 told as: $(cat "$TMP/err")"
    }
    awk '/^179#/ { sub(/#./, "#" (substr($0, index($0, "#") + 1, 1) == "0" ? "1" : "0")) } { print }' \
      "$movie" > "$TMP/tampered"
    cmp -s "$movie" "$TMP/tampered" && fail "$name/$cpu: no hash of frame 179"
    tamper "a changed frame hash"
    if [ "$name" = flappy.bin ]; then
      sed 's/^30:15:1$/32:15:1/' "$movie" > "$TMP/tampered"
      cmp -s "$movie" "$TMP/tampered" && fail "$name/$cpu: no flap at frame 30"
      tamper "a changed input"
    fi
    checked=$((checked + 1))
    echo "ok: $name/$cpu $(grep -c ':' "$movie") input lines, $(grep -c '#' "$movie") frame hashes"
  done
done
[ $checked -eq 6 ] || fail "only $checked of 6 recordings checked"

# A movie recorded from a saved state keeps the state and plays from it (a state taken
# after 150 frames of flappy with a flap, then 120 frames more with flaps).
rom="$DATA/homebrew/flappy/flappy.bin"
"$RUN" --seed 3 --frames 150 --event 40:15:1 --event 44:15:0 --save-state "$TMP/mid.state" "$rom" >/dev/null 2>&1 ||
  fail "saving the start state"
if recorded=$("$RUN" --frames 120 --event 10:15:1 --event 14:15:0 --event 70:15:1 --event 73:15:0 \
                --load-state "$TMP/mid.state" --record "$TMP/fromstate.vcsmovie" "$rom" 2>"$TMP/err"); then
  grep -q "^state=[0-9a-f]*$" "$TMP/fromstate.vcsmovie" || fail "the movie does not keep its start state"
  played=$("$RUN" --play "$TMP/fromstate.vcsmovie" "$rom" 2>"$TMP/err") || fail "from a state: playback: $(cat "$TMP/err")"
  [ "$(echo "$played" | grep frame-md5)" = "$(echo "$recorded" | grep frame-md5)" ] ||
    fail "from a state: played back to another last frame"
  echo "$played" | grep -qx "movie: 2 frame hashes checked, all equal" || fail "from a state: $(echo "$played" | grep movie:)"
  # Without its state the same input runs another course.
  grep -v "^state=" "$TMP/fromstate.vcsmovie" > "$TMP/stateless"
  "$RUN" --play "$TMP/stateless" "$rom" >/dev/null 2>&1
  [ $? = 3 ] || fail "the movie played the same without its start state"
  "$RUN" --load-state "$TMP/mid.state" --play "$TMP/fromstate.vcsmovie" "$rom" >/dev/null 2>"$TMP/err"
  [ $? = 2 ] && grep -q "^ERROR: --load-state and --play do not go together" "$TMP/err" ||
    fail "--load-state with --play: $(cat "$TMP/err")"
else
  fail "recording from a state: $(cat "$TMP/err")"
fi

# Damaged movies: one clear line each, status 2, nothing run.
rom="$DATA/homebrew/flappy/flappy.bin"
good="$TMP/flappy.bin-high.vcsmovie"
expect_refused() {
  local what=$1 file=$2 line=$3
  "$RUN" --play "$file" "$rom" > "$TMP/out" 2> "$TMP/err"
  local status=$?
  [ $status = 2 ] || fail "$what: status $status, want 2"
  [ "$(cat "$TMP/err")" = "$line" ] || fail "$what: said '$(cat "$TMP/err")', want '$line'"
  [ -s "$TMP/out" ] && fail "$what: ran anyway"
}
head -n -1 "$good" > "$TMP/cut"
expect_refused "cut off" "$TMP/cut" "ERROR: movie '$TMP/cut' line $(wc -l < "$TMP/cut"): the movie is cut off (no 'end' line)"
printf 'hello\n' > "$TMP/foreign"
expect_refused "not a movie" "$TMP/foreign" "ERROR: movie '$TMP/foreign' line 1: not a vcsplay movie (it starts 'hello')"
sed '9s/.*/40:15:x/' "$good" > "$TMP/badinput"
expect_refused "bad input" "$TMP/badinput" "ERROR: movie '$TMP/badinput' line 9: bad input '40:15:x' (FRAME:EVENT:VALUE)"
sed "s/^type=.*/type=$(printf '\033')/" "$good" > "$TMP/badtype"
expect_refused "a control character in the type" "$TMP/badtype" \
  "ERROR: movie '$TMP/badtype' line 4: the type holds a control character"
grep -qx "reset=1" "$good" || fail "the runner's movie does not say the reset after loading"
sed 's/^reset=1$/reset=yes/' "$good" > "$TMP/badreset"
expect_refused "bad reset" "$TMP/badreset" "ERROR: movie '$TMP/badreset' line 8: reset must be 0 or 1"
sed 's/^\(state=.*\)$/\1g/' "$TMP/fromstate.vcsmovie" > "$TMP/badstate"
expect_refused "bad state" "$TMP/badstate" "ERROR: movie '$TMP/badstate' line 9: state is not pairs of lower-case hex digits"
sed 's/^md5=.*/md5=00000000000000000000000000000000/' "$good" > "$TMP/other"
expect_refused "another game" "$TMP/other" \
  "ERROR: movie '$TMP/other' is of another game (00000000000000000000000000000000, this ROM is $(grep '^md5=' "$good" | cut -d= -f2))"
expect_refused "missing" "$TMP/none" "ERROR: movie '$TMP/none': No such file or directory"

[ $fails -eq 0 ] && echo "runner_movie: $checked recordings played back and caught tampering; damaged movies refused"
exit $fails
