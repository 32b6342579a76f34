#!/usr/bin/env bash
# End to end on a virtual display, as a player uses the comforts: `vcsplay ROM` starts
# the game (its name in the title), F5 pauses it (the picture stands still, "Paused"
# shows), F5 again goes on, F7 held rewinds for 5 s (the picture runs backwards, back to
# a picture of before), F8 held fast-forwards, then the frame rate is switched on in the
# settings menu and the window closed: at the next start the frame rate shows at once.
# Then a session recorded as an input movie plays back to the same frames, in the
# program and in the runner (and the runner's movie in the program).
#   e2e_comforts.sh <build-dir> <source-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
prog="$build/handheld/vcsplay"
testdata=${VCS_TESTDATA_DIR:-$src/../shared/testdata}
for tool in Xvfb xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
[ -x "$prog" ] || { echo "FAIL: $prog not built"; exit 1; }
rom="$testdata/homebrew/flappy/flappy.bin"
[ -f "$rom" ] || { echo "FAIL: $rom missing"; exit 1; }

. "$src/tests/scripts/lib/xdisplay.bash"
e2e_begin
start_xvfb 800x600x24
home="$tmp/home"
"$src/scripts/make-home" "$home" "$build" >/dev/null 2>&1 || fail "make-home"
export SDL_AUDIODRIVER=dummy

args=()
start() {
  (cd "$home" && exec "$prog" "${args[@]}" "$rom" >"$tmp/out" 2>"$tmp/err") &
  vcs_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name '^vcsplay' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$vcs_pid" 2>/dev/null || fail "vcsplay ended at start-up"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
}
stop() {
  xdotool windowclose "$win" || fail "windowclose"
  wait "$vcs_pid"
  local status=$?
  vcs_pid=""
  [ "$status" = 0 ] || fail "exit status $status"
}
# Plays a movie in the program until it ends by itself; its status in $status.
play_movie() {
  args=(--play "$1")
  start
  wait "$vcs_pid"
  status=$?
  vcs_pid=""
}
# The game's picture (4 x 2 pixels per TIA pixel, at 80, 30) above the message line.
differ() {
  convert "$tmp/$1.png" -crop 640x400+80+30 +repage "$tmp/crop-a.png"
  convert "$tmp/$2.png" -crop 640x400+80+30 +repage "$tmp/crop-b.png"
  compare -metric AE "$tmp/crop-a.png" "$tmp/crop-b.png" null: 2>&1 | cut -d' ' -f1 | xargs printf '%.0f\n'
}
# Yellow message pixels in the bottom-left line.
told() { convert "$tmp/$1.png" -crop 400x20+0+454 +repage -fuzz 10% -fill black +opaque yellow \
           -fill white -opaque yellow -format '%[fx:round(mean*w*h)]' info:; }

start
# The title names the game once it is loaded.
for _ in $(seq 40); do [ "$(xdotool getwindowname "$win")" = "vcsplay - flappy" ] && break; sleep 0.05; done
[ "$(xdotool getwindowname "$win")" = "vcsplay - flappy" ] || fail "title '$(xdotool getwindowname "$win")'"
sleep 1
# Flaps now and then (X is Page Down), so the bird's course is its own.
for _ in 1 2 3; do press Next; sleep 0.4; done
shot early
sleep 2

# Paused: the picture stands still and says so.
press F5
sleep 0.3
shot paused1
sleep 0.8
shot paused2
[ "$(differ paused1 paused2)" = 0 ] || fail "the picture moved while paused ($(differ paused1 paused2) pixels)"
[ "$(told paused1)" -gt 20 ] || fail "no message while paused"
press F5
sleep 0.8
shot going
[ "$(differ paused2 going)" -gt 0 ] || fail "the game did not go on after F5"

# Rewind for 5 s: the picture changes all along (backwards), then F7 let go.
xdotool keydown F7
sleep 1
shot rewind1
sleep 1
shot rewind2
sleep 3
xdotool keyup F7
shot rewound
[ "$(differ rewind1 rewind2)" -gt 0 ] || fail "the picture stood still while rewinding"
[ "$(told rewind1)" -gt 20 ] || fail "no message while rewinding"
# Played on from the rewound moment, the game runs again.
sleep 0.5
shot after
[ "$(differ rewound after)" -gt 0 ] || fail "the game did not go on after the rewind"

# Fast-forward while F8 is held (the message says so).
xdotool keydown F8
sleep 0.6
shot fast
xdotool keyup F8
[ "$(told fast)" -gt 20 ] || fail "no message while fast-forwarding"

# The frame-rate counter turned on in the settings menu, then the window closed: the
# choice is kept in global.cfg.
[ "$(corner after)" = 0 ] || fail "a frame rate shown before it was switched on"
turn_fps_on
shot fps
[ "$(corner fps)" != 0 ] || fail "no frame rate after switching it on"
stop
grep -qx "atari_view_fps=1" "$home/global.cfg" || fail "global.cfg: $(cat "$home/global.cfg")"

# The next start shows the frame rate without a visit to the menu.
start
sleep 2
shot again
[ "$(corner again)" != 0 ] || fail "the frame-rate option was not kept"
stop

# An input movie: a session recorded with --record plays back with --play to the same
# frames (the program ends by itself after the last one, status 0); a movie whose frame
# hash was changed ends with status 3 and names the frame.
args=(--record "$tmp/session.vcsmovie")
start
for _ in 1 2 3 4; do press Next; sleep 0.3; done
stop
grep -q "^Movie: [0-9]* frames recorded" "$tmp/err" || fail "recording: $(cat "$tmp/err")"
[ "$(grep -c '#' "$tmp/session.vcsmovie")" -ge 1 ] || fail "no frame hash in the movie"
play_movie "$tmp/session.vcsmovie"
[ "$status" = 0 ] || fail "playback ended with status $status: $(cat "$tmp/err")"
grep -q "^Movie: [0-9]* frames played, [1-9][0-9]* frame hashes equal" "$tmp/err" || fail "playback: $(cat "$tmp/err")"
# The runner plays the program's movie to the same frames, and the program the runner's.
grep -qx "reset=1" "$tmp/session.vcsmovie" || fail "the movie does not say the reset after loading"
runner="$build/tools/runner/vcsplay-run"
"$runner" --play "$tmp/session.vcsmovie" "$rom" >"$tmp/run.out" 2>"$tmp/err" ||
  fail "the runner played the program's movie with status $?"
grep -qE "^movie: [1-9][0-9]* frame hashes checked, all equal$" "$tmp/run.out" || fail "runner: $(cat "$tmp/run.out")"
"$runner" --seed 9 --frames 200 --event 40:J0_Fire:1 --event 44:J0_Fire:0 --event 120:J0_Fire:1 \
  --event 123:J0_Fire:0 --record "$tmp/runner.vcsmovie" "$rom" >/dev/null 2>"$tmp/err" || fail "runner --record"
play_movie "$tmp/runner.vcsmovie"
[ "$status" = 0 ] || fail "the program played the runner's movie with status $status"
grep -q "^Movie: 200 frames played, 3 frame hashes equal" "$tmp/err" || fail "playback: $(cat "$tmp/err")"
# A runner's movie recorded from a saved state plays from that state in the program.
"$runner" --seed 9 --frames 100 --event 30:J0_Fire:1 --event 33:J0_Fire:0 --save-state "$tmp/mid.state" \
  "$rom" >/dev/null 2>"$tmp/err" || fail "runner --save-state"
"$runner" --frames 130 --event 20:J0_Fire:1 --event 24:J0_Fire:0 --load-state "$tmp/mid.state" \
  --record "$tmp/state.vcsmovie" "$rom" >/dev/null 2>"$tmp/err" || fail "runner --load-state --record"
play_movie "$tmp/state.vcsmovie"
[ "$status" = 0 ] || fail "the program played a movie from a state with status $status"
grep -q "^Movie: 130 frames played, 2 frame hashes equal" "$tmp/err" || fail "playback: $(cat "$tmp/err")"
# The program records from a saved state (--load-state): the movie keeps the state and
# the runner plays it to the same frames.
args=(--load-state "$tmp/mid.state" --record "$tmp/fromstate.vcsmovie")
start
for _ in 1 2 3; do press Next; sleep 0.3; done
stop
grep -q "^state=[0-9a-f]*$" "$tmp/fromstate.vcsmovie" || fail "the program's movie does not keep its start state"
"$runner" --play "$tmp/fromstate.vcsmovie" "$rom" >"$tmp/run.out" 2>"$tmp/err" ||
  fail "the runner played the program's movie from a state with status $?"
grep -qE "^movie: [1-9][0-9]* frame hashes checked, all equal$" "$tmp/run.out" || fail "runner: $(cat "$tmp/run.out")"
# A movie of an older runner (no reset after the load) is refused by the program.
grep -vx "reset=1" "$tmp/runner.vcsmovie" >"$tmp/old.vcsmovie"
(cd "$home" && "$prog" --play "$tmp/old.vcsmovie" "$rom" >"$tmp/out" 2>"$tmp/err")
status=$?
[ "$status" = 2 ] || fail "a movie without the reset played with status $status"
grep -q "^ERROR: movie '.*' starts without the reset after the game loads" "$tmp/err" || fail "told as: $(cat "$tmp/err")"
awk '/#/ && !done { sub(/#./, "#" (substr($0, index($0, "#") + 1, 1) == "0" ? "1" : "0")); done = 1 } { print }' \
  "$tmp/session.vcsmovie" > "$tmp/tampered.vcsmovie"
play_movie "$tmp/tampered.vcsmovie"
[ "$status" = 3 ] || fail "a tampered movie ended with status $status"
grep -qE "^ERROR: movie '.*': frame [0-9]+ shows [0-9a-f]{32}, the movie recorded" "$tmp/err" ||
  fail "tampering told as: $(cat "$tmp/err")"
echo "ok   e2e comforts: title, pause, rewind 5 s, fast-forward, options kept over a restart, movie recorded and played (program and runner both ways), on $display"
