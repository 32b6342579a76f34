# Sourced by the other scripts: installs the Debian packages the build needs, only when missing.
VCS_PACKAGES="cmake g++ pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libpng-dev
  libx11-dev zlib1g-dev libminizip-dev fonts-dejavu-core dasm xvfb xdotool x11-apps imagemagick
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev python3 zip time
  retroarch-dev retroarch dbus desktop-file-utils appstream dpkg-dev file
  libreadline-dev tmux lintian"

vcs_install_deps() {
  local missing=""
  for p in $VCS_PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:$missing"
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "ERROR: missing packages ($missing) and not root; install them first." >&2; return 1
    fi
  fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing || return 1
}
