#!/bin/bash
# vcsplay-run on the segment-scheme test cartridges (tools/roms/cart_*.asm): the "type:"
# line names the scheme, found by the type detection for 3F, 3E, MB and MC and given
# with --type for the others (no detection answers those); and a run resumed from a
# state saved half-way ends on the frame an uninterrupted run ends on, on both CPUs.
set -u
. "$(dirname "$0")/lib/runner.bash"
runner_begin "$1"

# rom:type:how (auto = no --type)
for entry in cart_3f:3F:auto cart_3e:3E:auto cart_mb:MB:auto cart_mc:MC:auto \
             cart_e0:E0:given cart_e7:E7:given cart_ua:UA:given cart_fe:FE:given \
             cart_cv:CV:given cart_x07:X07:given cart_wd:WD:given cart_0840:0840:auto \
             cart_4ksc:4KSC:auto cart_4in1:4IN1:given cart_cdfjplus:CDFJ+:auto cart_cm:CM:auto; do
  IFS=: read -r name type how <<< "$entry"
  rom="$BUILD/roms/$name.bin"
  opts=()
  [ "$how" = given ] && opts=(--type "$type")
  out=$("$RUN" "${opts[@]}" --frames 2 "$rom" 2>&1) || { fail "$name: exited: $out"; continue; }
  echo "$out" | grep -qx "type: $type" || fail "$name: expected type $type, got: $out"
  for cpu in high low; do
    whole=$("$RUN" "${opts[@]}" --cpu $cpu --frames 40 "$rom" | grep frame-md5)
    "$RUN" "${opts[@]}" --cpu $cpu --frames 25 --save-state "$TMP/s.sta" "$rom" > /dev/null \
      || fail "$name/$cpu: save run"
    resumed=$("$RUN" "${opts[@]}" --cpu $cpu --frames 15 --load-state "$TMP/s.sta" "$rom" | grep frame-md5)
    [ "$whole" = "$resumed" ] || fail "$name/$cpu: resumed run ends on $resumed, whole run on $whole"
  done
  echo "ok: $name $(echo "$out" | grep type:)"
done
# Without a type, detection finds the schemes by the hot-spot accesses of their code.
for entry in cart_e0:E0 cart_cv:CV cart_e7:E7 cart_ua:UA; do
  IFS=: read -r name type <<< "$entry"
  "$RUN" --frames 1 "$BUILD/roms/$name.bin" | grep -qx "type: $type" || fail "$name: not detected as $type"
done
[ $fails -eq 0 ] && echo "runner_segments: passed"
exit $fails
