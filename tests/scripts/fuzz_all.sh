#!/usr/bin/env bash
# Builds every libFuzzer target (scripts/fuzz: clang, its own build directory, seed
# corpora made by scripts/fuzz-seeds) and runs each for a few seconds, two at a time.
# Any crash, leak, sanitizer report, broken invariant of a target or file left behind
# fails the test. Longer campaigns: scripts/fuzz SECONDS by hand.
#   fuzz_all.sh <build-dir> <source-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
export VCS_FUZZ_BUILD="$build/fuzz-clang"
export VCS_FUZZ_JOBS=${VCS_FUZZ_JOBS:-2}
# A fresh corpus each time: the seeds, not what earlier runs found, make the test.
export VCS_FUZZ_CORPUS=$(mktemp -d)
trap 'rm -rf "$VCS_FUZZ_CORPUS"' EXIT
"$src/scripts/fuzz" "${VCS_FUZZ_SECONDS:-8}"
