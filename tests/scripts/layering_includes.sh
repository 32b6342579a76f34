#!/usr/bin/env bash
# No layer includes a header of a layer above it (scripts/check-layers), the core's folders
# included: the tree passes, and a small tree with upward includes between layers and
# between core folders fails on exactly those.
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
mkdir -p "$tmp"/{emucore/base,emucore/machine,emucore/cart,emucore/host,data,common,frontend,handheld}
echo 'set(VCS_CORE_FOLDERS base machine cart host)' > "$tmp/emucore/CMakeLists.txt"
touch "$tmp/emucore/base/Core.hpp" "$tmp/data/Table.hpp" "$tmp/common/Host.hpp" \
      "$tmp/frontend/screen.hpp" "$tmp/handheld/bridge.hpp" "$tmp/frontend/Core.hpp" \
      "$tmp/emucore/machine/Bus.hpp" "$tmp/emucore/cart/Cart.hpp" "$tmp/emucore/host/Console.hpp"
# Allowed: downwards, sideways, system headers, and a name that the layer has itself.
printf '#include "Table.hpp"\n#include <vector>\n#include "Core.hpp"\n' > "$tmp/emucore/base/Core.cpp"
# Between the core's folders: each may include its own and the folders listed before it.
printf '#include "Core.hpp"\n#include "Bus.hpp"\n' > "$tmp/emucore/machine/Bus.cpp"
printf '#include "Bus.hpp"\n#include "Table.hpp"\n#include "Cart.hpp"\n' > "$tmp/emucore/cart/Cart.cpp"
printf '#include "Cart.hpp"\n#include "Bus.hpp"\n#include "../machine/Bus.hpp"\n' > "$tmp/emucore/host/Console.cpp"
printf '#include "Core.hpp"\n#include "Host.hpp"\n' > "$tmp/common/Host.cpp"
printf '#include "Host.hpp"\n#include "Table.hpp"\n#include "screen.hpp"\n' > "$tmp/frontend/screen.cpp"
printf '#include "screen.hpp"\n#include "Host.hpp"\n#include "Core.hpp"\n' > "$tmp/handheld/bridge.cpp"
# The libretro core on the core: its own headers and the core's.
mkdir -p "$tmp/libretro"
touch "$tmp/libretro/LrCore.hpp"
printf '#include "Console.hpp"\n#include "LrCore.hpp"\n#include "Core.hpp"\n#include <libretro.h>\n' > "$tmp/libretro/LrCore.cpp"
if ! out=$("$check" "$tmp"); then
  fail "downward includes refused:"
  echo "$out"
fi

# Upwards, one per pair, quoted, bracketed and through a path.
printf '#include "Host.hpp"\n' > "$tmp/emucore/base/A.cpp"
printf '  #  include <screen.hpp>\n' > "$tmp/data/B.hpp"
printf '#include "../handheld/bridge.hpp"\n' > "$tmp/emucore/base/C.hpp"
# Against the order of the core's folders: the bus on the console, a cartridge on the host
# through a path, the base on a cartridge; and a core file outside every folder.
printf '#include "Console.hpp"\n' > "$tmp/emucore/machine/H.cpp"
printf '#include "../host/Console.hpp"\n' > "$tmp/emucore/cart/I.hpp"
printf '#include <Cart.hpp>\n' > "$tmp/emucore/base/J.hpp"
touch "$tmp/emucore/Stray.cpp"
printf '#include "screen.hpp"\n' > "$tmp/common/D.cpp"
printf '#include "bridge.hpp"\n' > "$tmp/common/E.hpp"
printf '#include "frontend/screen.hpp"\n' > "$tmp/common/F.cpp"
printf '#include "Host.hpp"\n#include "bridge.hpp"\n' > "$tmp/frontend/G.cpp"
# The libretro core on a layer beside it, and a layer on the libretro core.
printf '#include "Host.hpp"\n#include "../frontend/screen.hpp"\n' > "$tmp/libretro/K.cpp"
printf '#include "LrCore.hpp"\n' > "$tmp/handheld/L.cpp"
printf '#include "../libretro/LrCore.hpp"\n' > "$tmp/emucore/host/M.cpp"
expected="common/D.cpp:1: includes screen.hpp of frontend, a higher layer than common
common/E.hpp:1: includes bridge.hpp of handheld, a higher layer than common
common/F.cpp:1: includes frontend/screen.hpp of frontend, a higher layer than common
data/B.hpp:1: includes screen.hpp of frontend, a higher layer than emucore/base
emucore/Stray.cpp: outside the core's folders (base machine cart host)
emucore/base/A.cpp:1: includes Host.hpp of common, a higher layer than emucore/base
emucore/base/C.hpp:1: includes ../handheld/bridge.hpp of handheld, a higher layer than emucore/base
emucore/base/J.hpp:1: includes Cart.hpp of emucore/cart, a higher layer than emucore/base
emucore/cart/I.hpp:1: includes ../host/Console.hpp of emucore/host, a higher layer than emucore/cart
emucore/host/M.cpp:1: includes ../libretro/LrCore.hpp of the libretro core, which nothing builds on
emucore/machine/H.cpp:1: includes Console.hpp of emucore/host, a higher layer than emucore/machine
frontend/G.cpp:2: includes bridge.hpp of handheld, a higher layer than frontend
handheld/L.cpp:1: includes LrCore.hpp of the libretro core, which nothing builds on
libretro/K.cpp:1: includes Host.hpp of common; the libretro core sees only the core
libretro/K.cpp:2: includes ../frontend/screen.hpp of frontend; the libretro core sees only the core"
if out=$("$check" "$tmp"); then
  fail "upward includes passed"
fi
if [ "$(sort <<<"$out")" != "$expected" ]; then
  fail "reported:"
  echo "$out"
fi
[ $status -eq 0 ] && echo "layering_includes: no layer includes a higher one"
exit $status
