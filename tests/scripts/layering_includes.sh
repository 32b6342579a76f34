#!/usr/bin/env bash
# No layer includes a header of a layer above it (scripts/check-layers): the tree passes,
# and a small tree with one upward include per pair of layers fails on exactly those.
#   layering_includes.sh <build-dir> <source-dir>
set -uo pipefail
src=$(cd "$2" && pwd)
check="$src/scripts/check-layers"
status=0
fail() { echo "FAIL: $*"; status=1; }

if ! out=$("$check" "$src"); then
  fail "the tree includes upwards:"
  echo "$out"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/{emucore,data,common,frontend,handheld}
touch "$tmp/emucore/Core.hpp" "$tmp/data/Table.hpp" "$tmp/common/Host.hpp" \
      "$tmp/frontend/screen.hpp" "$tmp/handheld/bridge.hpp" "$tmp/frontend/Core.hpp"
# Allowed: downwards, sideways, system headers, and a name that the layer has itself.
printf '#include "Table.hpp"\n#include <vector>\n#include "Core.hpp"\n' > "$tmp/emucore/Core.cpp"
printf '#include "Core.hpp"\n#include "Host.hpp"\n' > "$tmp/common/Host.cpp"
printf '#include "Host.hpp"\n#include "Table.hpp"\n#include "screen.hpp"\n' > "$tmp/frontend/screen.cpp"
printf '#include "screen.hpp"\n#include "Host.hpp"\n#include "Core.hpp"\n' > "$tmp/handheld/bridge.cpp"
if ! out=$("$check" "$tmp"); then
  fail "downward includes refused:"
  echo "$out"
fi

# Upwards, one per pair, quoted, bracketed and through a path.
printf '#include "Host.hpp"\n' > "$tmp/emucore/A.cpp"
printf '  #  include <screen.hpp>\n' > "$tmp/data/B.hpp"
printf '#include "../handheld/bridge.hpp"\n' > "$tmp/emucore/C.hpp"
printf '#include "screen.hpp"\n' > "$tmp/common/D.cpp"
printf '#include "bridge.hpp"\n' > "$tmp/common/E.hpp"
printf '#include "frontend/screen.hpp"\n' > "$tmp/common/F.cpp"
printf '#include "Host.hpp"\n#include "bridge.hpp"\n' > "$tmp/frontend/G.cpp"
expected="common/D.cpp:1: includes screen.hpp of frontend, a higher layer than common
common/E.hpp:1: includes bridge.hpp of handheld, a higher layer than common
common/F.cpp:1: includes frontend/screen.hpp of frontend, a higher layer than common
data/B.hpp:1: includes screen.hpp of frontend, a higher layer than emucore
emucore/A.cpp:1: includes Host.hpp of common, a higher layer than emucore
emucore/C.hpp:1: includes ../handheld/bridge.hpp of handheld, a higher layer than emucore
frontend/G.cpp:2: includes bridge.hpp of handheld, a higher layer than frontend"
if out=$("$check" "$tmp"); then
  fail "upward includes passed"
fi
if [ "$(sort <<<"$out")" != "$expected" ]; then
  fail "reported:"
  echo "$out"
fi
[ $status -eq 0 ] && echo "layering_includes: no layer includes a higher one"
exit $status
