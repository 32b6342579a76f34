#!/bin/bash
# vcsplay-debug as a user sees it in a terminal: under tmux (send-keys to type,
# capture-pane to read the screen) a breakpoint set by label is run to, the TIA's state
# printed, a run without breakpoints stopped with Ctrl-C, and the program left with quit.
set -u
BUILD="$1"
DEBUG="$BUILD/tools/debugger/vcsplay-debug"
ROM="$BUILD/roms/trace_beam.bin"
[ -x "$DEBUG" ] || { echo "FAIL: $DEBUG not built"; exit 1; }
if ! command -v tmux > /dev/null; then
  echo "skip: tmux is not installed (scripts/deps.sh installs it)"
  exit 0
fi
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# A server of our own, so no other tmux session is touched.
SOCKET="vcsplay-debug-test-$$"
T() { tmux -L "$SOCKET" -f /dev/null "$@"; }
trap 'T kill-server 2> /dev/null' EXIT

screen() { T capture-pane -p -t dbg; }
# wait_for TEXT [-x]: until the screen shows TEXT (a whole line with -x), 20 s at most.
wait_for() {
  for _ in $(seq 200); do
    screen | grep -q -F ${2:-} -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'; it shows:"; screen | sed 's/^/    /'
  return 1
}
type_line() { T send-keys -t dbg -l "$1"; T send-keys -t dbg Enter; }

T new-session -d -s dbg -x 120 -y 60 "$DEBUG $ROM; sleep 2"
wait_for "(vcs)" -x || exit 1
type_line "break Wait"
wait_for 'breakpoint 1 at $F022 (Wait)' -x
type_line "run"
wait_for 'breakpoint 1 at Wait ($F022)' -x
type_line "tia"
wait_for "collisions: none" -x
# The breakpoint is first reached on line 2 of the first whole frame, after RESP0 (P0
# at column 3) and the HMOVE that moved P0 one column right.
out=$(screen)
for line in "frame 1 line 2 clock 15" \
            "> F022  85 02     STA WSYNC         ; trace_beam.asm:29  Wait       sta WSYNC" \
            "P0  x   4  GRP0 \$00 (delayed \$00)  NUSIZ0 \$00  REFP0 0  VDELP0 0  HMP0 -1  COLUP0 \$00" \
            "VSYNC \$00  VBLANK \$00"; do
  echo "$out" | grep -q -F -x -- "$line" || fail "no line '$line' on the screen"
done
# Tab completes a command.
T send-keys -t dbg "del" Tab
T send-keys -t dbg -l " all"
T send-keys -t dbg Enter
wait_for "all deleted" -x
type_line "run"
sleep 1
T send-keys -t dbg C-c
wait_for "stopped (Ctrl-C)"   # after the terminal's own "^C"
type_line "quit"
for _ in $(seq 100); do
  screen 2> /dev/null | grep -q -F "(vcs) quit" && break
  sleep 0.1
done
# The program has ended: only the trailing sleep is left in the pane.
sleep 0.5
T list-panes -t dbg -F '#{pane_current_command}' 2> /dev/null | grep -q vcsplay-debug && fail "quit did not end the program"
[ $fails -eq 0 ] && echo "debugger_tmux: passed"
exit $fails
