#!/bin/bash
# The libretro core in Debian's RetroArch, headless under Xvfb: it loads a game (plain and
# in a ZIP archive), runs 300 frames and its screenshot is the runner's frame after 300
# frames, scaled; the SaveKey's memory lives in RetroArch's save file. Skipped (status 77) when RetroArch, Xvfb or the core is missing.
#   libretro_retroarch.sh <build-dir> <source-dir>
set -u
BUILD=$1
DATA="${VCS_TESTDATA_DIR:-$2/../shared/testdata}"
CORE="$BUILD/libretro/vcsplay_libretro.so"
RUN="$BUILD/tools/runner/vcsplay-run"
skip() { echo "SKIPPED: $*"; exit 77; }
[ -f "$CORE" ] || skip "the core is not built (VCS_LIBRETRO off: install retroarch-dev)"
for tool in retroarch Xvfb dbus-run-session convert compare zip; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

. "$(dirname "$0")/lib/xdisplay.bash"
e2e_begin
start_xvfb 1024x768x24

# A core built with the sanitizers needs their runtime first in a program built without.
preload=""
if ldd "$CORE" | grep -q libasan; then
  preload=$(gcc -print-file-name=libasan.so)
  export ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0
fi

mkdir -p "$tmp/home"
# RetroArch rewrites its configuration at exit unless told not to; this one is ours.
cat > "$tmp/ra.cfg" <<CFG
gamemode_enable = "false"
video_driver = "gl"
audio_driver = "null"
menu_driver = "rgui"
video_font_enable = "false"
video_smooth = "false"
config_save_on_exit = "false"
screenshot_directory = "$tmp"
CFG

# retroarch_shot ROM PNG: 300 frames of the game, then a screenshot.
retroarch_shot() {
  HOME="$tmp/home" LD_PRELOAD="$preload" timeout 120 dbus-run-session -- \
    retroarch --config "$tmp/ra.cfg" -L "$CORE" "$1" --max-frames=300 --max-frames-ss \
    --max-frames-ss-path="$2" >"$tmp/err" 2>&1 || fail "retroarch exited $? on $1"
  [ -s "$2" ] || fail "no screenshot of $1"
}

# The screenshot is the game's picture scaled to the window's height with its aspect
# ratio: sampled back to one pixel per TIA pixel it must be the runner's frame.
compare_with_runner() {
  local rom=$1 shot=$2 size
  "$RUN" --frames 300 --png "$tmp/runner.png" "$rom" >/dev/null || fail "runner on $rom"
  size=$(identify -format '%[fx:w/2]x%h' "$tmp/runner.png")
  convert "$tmp/runner.png" -sample "$size!" "$tmp/runner.ppm"
  convert "$shot" -sample "$size!" "$tmp/shot.ppm"
  local w h aspect differ
  w=$(identify -format '%w' "$shot"); h=$(identify -format '%h' "$shot")
  # NTSC: 160 TIA pixels of 12/7 over 210 lines.
  aspect=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%d", 1000 * w / h }')
  [ "$aspect" -ge 1290 ] && [ "$aspect" -le 1320 ] || fail "screenshot $w x $h: aspect $aspect/1000, want 1306"
  differ=$(compare -metric AE "$tmp/shot.ppm" "$tmp/runner.ppm" null: 2>&1)
  [ "$differ" = 0 ] || fail "$differ pixels of RetroArch's picture of $rom differ from the runner's"
}

ROM="$DATA/homebrew/flappy/flappy.bin"
[ -f "$ROM" ] || ROM="$BUILD/roms/tia_testcard.bin"
retroarch_shot "$ROM" "$tmp/plain.png"
compare_with_runner "$ROM" "$tmp/plain.png"

# The same game in a ZIP archive (the core reads it, block_extract).
cp "$ROM" "$tmp/game.a26"
(cd "$tmp" && zip -q game.zip game.a26) || fail "zip"
retroarch_shot "$tmp/game.zip" "$tmp/zip.png"
compare_with_runner "$ROM" "$tmp/zip.png"

# The picture is the game's, not a blank or a menu: more than a few colours.
colours=$(convert "$tmp/plain.png" -format '%k' info:)
[ "$colours" -ge 4 ] || fail "the screenshot has $colours colours"

# A SaveKey in port 2 and its memory in RetroArch's save file: ctl_savekey reads the
# byte at $3000 at power-on and writes it back plus one, so each run counts the file's
# byte up. RetroArch keeps device types in remap files (its main configuration's are
# reset when a core loads), and it loads the save file before it sets them.
byte_at() { od -An -tx1 -j "$2" -N 1 "$1" | tr -d ' '; }
mkdir -p "$tmp/saves"
cat >> "$tmp/ra.cfg" <<CFG
savefile_directory = "$tmp/saves"
sort_savefiles_enable = "false"
sort_savefiles_by_content_enable = "false"
savefiles_in_content_dir = "false"
CFG
mkdir -p "$tmp/home/.config/retroarch/config/remaps/vcsplay"
echo "input_libretro_device_p2 = \"$(( (5 + 1) << 8 | 1 ))\"" \
  > "$tmp/home/.config/retroarch/config/remaps/vcsplay/vcsplay.rmp"
python3 -c 'import sys; b = bytearray(b"\xff" * 32768); b[0x3000] = 0x41; sys.stdout.buffer.write(b)' \
  > "$tmp/saves/ctl_savekey.srm"
for want in 42 43; do
  retroarch_shot "$BUILD/roms/ctl_savekey.bin" "$tmp/savekey.png"
  [ "$(stat -c %s "$tmp/saves/ctl_savekey.srm")" = 32768 ] || fail "the save file is not the SaveKey's 32 KB"
  got=$(byte_at "$tmp/saves/ctl_savekey.srm" $((0x3000)))
  [ "$got" = "$want" ] || fail "the save file's byte at \$3000 is $got after a run, want $want"
done
[ ! -e "$tmp/home/.vcsplay/savekey.dat" ] && [ ! -e "$tmp/savekey.dat" ] || fail "the core wrote a savekey.dat"
echo "libretro_retroarch: RetroArch shows the runner's frame, plain and from a ZIP; the SaveKey is its save file"
