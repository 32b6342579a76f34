#!/bin/bash
# The install rules and the Debian package: `cmake --install` lays out the program, its
# data, man page, desktop entry, icons, metainfo and the libretro core; `cpack -G DEB`
# packs them with the libraries' packages as dependencies; the package installs into a
# throwaway root (dpkg --root, the dependencies taken as this machine has them), its
# vcsplay runs there, makes a home from the installed data on its first start, and its
# desktop entry and metainfo validate. Skipped (status 77) when a tool is missing.
#   package_deb.sh <build-dir> <source-dir>
set -u
BUILD=$(cd "$1" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
[ -x "$BUILD/handheld/vcsplay" ] || skip "the program is not built (VCS_FRONTEND off)"
for tool in cpack dpkg dpkg-deb desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
status=0
fail() { echo "FAIL: $*"; status=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The layout.
DESTDIR="$tmp/stage" cmake --install "$BUILD" --prefix /usr >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install"; exit 1; }
multiarch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
for f in usr/bin/vcsplay usr/bin/vcsplay-run usr/share/man/man6/vcsplay.6.gz usr/share/man/man6/vcsplay-run.6.gz \
         usr/share/doc/vcsplay/copyright usr/share/doc/vcsplay/changelog.gz \
         usr/share/vcsplay/help.txt usr/share/vcsplay/default.bin usr/share/vcsplay/splash.png \
         usr/share/vcsplay/graphics usr/share/vcsplay/font.ttf \
         usr/share/applications/org.vcsplay.vcsplay.desktop \
         usr/share/metainfo/org.vcsplay.vcsplay.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/vcsplay.png usr/share/icons/hicolor/256x256/apps/vcsplay.png; do
  # (font.ttf: a link to the font package, which the stage lacks)
  [ -e "$tmp/stage/$f" ] || [ -L "$tmp/stage/$f" ] || fail "cmake --install did not lay out /$f"
done
if [ -f "$BUILD/libretro/vcsplay_libretro.so" ]; then
  [ -f "$tmp/stage/usr/lib/$multiarch/libretro/vcsplay_libretro.so" ] || fail "no libretro core in /usr/lib/$multiarch/libretro"
  [ -f "$tmp/stage/usr/share/libretro/info/vcsplay_libretro.info" ] || fail "no core info file"
  grep -q '^display_version = "[0-9]' "$tmp/stage/usr/share/libretro/info/vcsplay_libretro.info" || fail "info file version"
fi
[ "$(readlink "$tmp/stage/usr/share/vcsplay/font.ttf")" = ../fonts/truetype/dejavu/DejaVuSansMono.ttf ] ||
  fail "font.ttf should link to the Debian font, relative within /usr"
zcat "$tmp/stage/usr/share/man/man6/vcsplay-run.6.gz" | grep -q '^\.TH VCSPLAY-RUN 6' || fail "vcsplay-run.6.gz is no man page"
desktop-file-validate "$tmp/stage/usr/share/applications/org.vcsplay.vcsplay.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$tmp/stage/usr/share/metainfo/org.vcsplay.vcsplay.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log"; fail "metainfo"; }

# The package and its dependencies.
(cd "$BUILD" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { tail -20 "$tmp/cpack.log"; fail "cpack"; exit 1; }
deb=$(ls "$tmp"/pkg/vcsplay_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { fail "no .deb"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for p in libc6 libsdl1.2debian libsdl-image1.2 libsdl-ttf2.0-0 libpng16-16 libminizip1 zlib1g fonts-dejavu-core; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
dpkg-deb -c "$deb" > "$tmp/contents" || fail "dpkg-deb -c"
grep -q './usr/bin/vcsplay$' "$tmp/contents" || fail "the package lacks /usr/bin/vcsplay"
# Debian's checks: nothing but the maintainer address, which is the project's to give
# (vcsplay@localhost stands in for it).
if command -v lintian >/dev/null 2>&1; then
  lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^[EW]: ' |
    grep -vE ': bogus-mail-host(-in-debian-changelog)? .*vcsplay@localhost' > "$tmp/lintian.txt"
  [ -s "$tmp/lintian.txt" ] && { cat "$tmp/lintian.txt"; fail "lintian"; }
else
  echo "NOTE: lintian is not installed: Debian's checks left out"
fi
# Every dependency is a package this Debian release has (apt resolves them from its lists).
if command -v apt-get >/dev/null 2>&1 && [ -n "$(ls /var/lib/apt/lists/*Packages 2>/dev/null)" ]; then
  apt-get install -s "$deb" >"$tmp/apt.log" 2>&1 || { tail -5 "$tmp/apt.log"; fail "apt cannot resolve the dependencies"; }
fi

# Installed into a throwaway root whose package database is this machine's (a root made
# by debootstrap needs the network; here the dependencies are the ones installed).
if [ "$(id -u)" = 0 ]; then
  root="$tmp/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
  # The font package the database says is there (the data's font.ttf links to it).
  mkdir -p "$root/usr/share/fonts/truetype/dejavu"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$root/usr/share/fonts/truetype/dejavu/"
  touch "$root/var/lib/dpkg/available"
  # (dpkg warns of every package here that it has no file list for: not shown)
  dpkg --root="$root" --log=/dev/null -i "$deb" >"$tmp/dpkg.log" 2>&1 ||
    { grep -v 'files list file for package' "$tmp/dpkg.log"; fail "dpkg -i"; }
  dpkg --root="$root" -s vcsplay 2>/dev/null | grep -q '^Status: install ok installed' || fail "not installed"
  "$root/usr/bin/vcsplay" --version | grep -qx "vcsplay [0-9.]*" || fail "vcsplay --version"
  # The first start makes the home from the installed data (here the root's).
  mkdir -p "$tmp/user"
  HOME="$tmp/user" "$root/usr/bin/vcsplay" --help >"$tmp/help.txt" 2>&1 || { cat "$tmp/help.txt"; fail "vcsplay --help"; }
  h="$tmp/user/.vcsplay"
  for f in help.txt splash.png default.bin graphics font.ttf roms save set; do
    [ -e "$h/$f" ] || fail "the first start did not make ~/.vcsplay/$f"
  done
  [ -L "$h/font.ttf" ] && fail "font.ttf in the home is a link, not the font"
  grep -q "$h" "$tmp/help.txt" || fail "--help does not name the new home"
  # A second start keeps what the user changed.
  echo "my notes" > "$h/help.txt"
  touch -d '+1 hour' "$h/help.txt"
  echo "saved" > "$h/save/game.sta"
  HOME="$tmp/user" "$root/usr/bin/vcsplay" --help >/dev/null 2>&1 || fail "second start"
  grep -qx "my notes" "$h/help.txt" || fail "the second start replaced a newer help.txt"
  grep -qx "saved" "$h/save/game.sta" || fail "the second start touched a save"
  dpkg --root="$root" --log=/dev/null -r vcsplay >/dev/null 2>&1 || fail "dpkg -r"
  [ -e "$root/usr/bin/vcsplay" ] && fail "dpkg -r left /usr/bin/vcsplay"
else
  echo "NOTE: not root: the installation into a throwaway root is left out"
fi
[ $status -eq 0 ] && echo "package_deb: installs, packs, installs into a fresh root and makes its home"
exit $status
