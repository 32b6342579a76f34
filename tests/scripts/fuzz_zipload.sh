#!/usr/bin/env bash
# Builds the ZIP reader's libFuzzer target with clang in its own build directory and runs
# it for a minute on a seed corpus of small archives made here (stored, deflated, with a
# data descriptor, a comment, several members, a few damaged ones). Any crash, leak,
# sanitizer report or broken invariant of the target fails the test.
#   fuzz_zipload.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
seconds=${VCS_FUZZ_SECONDS:-60}
dir="$build/fuzz-clang"

cmake -S "$src" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVCS_FUZZ=ON -DVCS_TESTS=OFF -DVCS_BENCH=OFF -DVCS_FRONTEND=OFF -DVCS_SANITIZE=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target zipload_fuzz -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$work/tmp"
python3 - "$work/seeds" <<'PYEOF'
import io, os, struct, sys, zipfile

out = sys.argv[1]
rom = bytes((i * 37 + (i >> 5)) & 0xFF for i in range(1024))

def archive(members, comment=b"", stream=False):
    raw = io.BytesIO()
    class Unseekable(io.RawIOBase):
        def writable(self): return True
        def write(self, b): return raw.write(b)
    target = Unseekable() if stream else raw
    with zipfile.ZipFile(target, "w") as z:
        for name, data, method in members:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
        z.comment = comment
    return raw.getvalue()

D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
seeds = {
    "deflated": archive([("game.bin", rom, D)]),
    "stored": archive([("Game.A26", rom[:300], S)]),
    "descriptor": archive([("x.rom", rom, D)], stream=True),
    "comment": archive([("c.bin", rom[:200], D)], comment=b"c" * 240),
    "several": archive([("readme.txt", b"hello", D), ("dir/", b"", S), ("a.bin", rom[:64], D), ("b.a26", rom[:96], S)]),
    "norom": archive([("notes.txt", b"nothing here", D)]),
    "empty_member": archive([("zero.bin", b"", S)]),
}
good = seeds["deflated"]
end = good.rfind(b"PK\x05\x06")
bad_crc = bytearray(good); cd = good.find(b"PK\x01\x02"); bad_crc[cd + 16] ^= 0xFF
seeds["bad_crc"] = bytes(bad_crc)
truncated = bytearray(good); struct.pack_into("<I", truncated, cd + 20, 10)
seeds["truncated_stream"] = bytes(truncated)
many = bytearray(good); struct.pack_into("<HH", many, end + 8, 9, 9)
seeds["count_too_high"] = bytes(many)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".zip"), "wb") as f:
        f.write(data)
PYEOF

export TMPDIR="$work/tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
mkdir -p "$build/fuzz-artifacts"
"$dir/fuzz/zipload_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -dict="$src/fuzz/zipload.dict" -artifact_prefix="$build/fuzz-artifacts/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds" 2>"$work/log" || { tail -n 60 "$work/log"; exit 1; }
grep -E "^stat::number_of_executed_units|^#.*DONE" "$work/log" | tail -n 2
# Nothing the target made may be left in its temporary directory.
leftover=$(find "$work/tmp" -mindepth 1 | head -n 5)
if [ -n "$leftover" ]; then
  echo "files left behind: $leftover" >&2
  exit 1
fi
echo "zipload fuzzing: no crash in ${seconds}s"
