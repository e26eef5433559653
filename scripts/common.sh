# Shared by the project's commands: package installation and the build steps.
# Sourced, not run.

set -euo pipefail
PLOTMETER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages that building and testing need (Python for the manual's pages).
PLOTMETER_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
  libbenchmark-dev qt6-base-dev libgl-dev libxcb1-dev libpng-dev libturbojpeg0-dev
  libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev libheif-dev libpoppler-glib-dev libcairo2-dev libseccomp-dev
  libfontconfig-dev
  poppler-utils strace python3)
# What the suites that show windows need besides: a real X server with two window managers of
# different families (openbox, KDE's KWin), XTest input, screenshots, the accessibility bus, X
# client libraries for dropping files and for asking the window manager for the activation,
# matplotlib for the charts of known data; a headless Wayland session with XWayland, and the
# toolkit's Wayland platform.
PLOTMETER_DESKTOP_TEST_PACKAGES=(xvfb xauth openbox kwin-x11 x11-utils xdotool xclip imagemagick dbus
  dbus-x11 at-spi2-core python3-pyatspi python3-gi python3-xlib python3-matplotlib libxcb1-dev weston
  xwayland qt6-wayland)

# The font families the test sessions choose from (tests/support/test-session; DejaVu Sans by
# default) and fontconfig's tools, which find their folders.
PLOTMETER_TEST_FONT_PACKAGES=(fontconfig fonts-dejavu-core fonts-noto-core fonts-liberation2
  fonts-cantarell)

# What the other tests need: the validators of the installed tree (desktop entry, metainfo, man
# page) and a locale whose decimal separator is a comma.
PLOTMETER_TEST_PACKAGES=(desktop-file-utils appstream groff-base locales)
PLOTMETER_COMMA_LOCALE=de_DE.UTF-8

# Installs, with apt-get, those of the given Debian packages that are not installed yet.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  as_root "these Debian packages are missing and installing them" \
    "sudo apt-get install ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${AS_ROOT[@]}" apt-get update -qq
  "${AS_ROOT[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Sets AS_ROOT to what runs a command as root here: nothing for root, password-less sudo for
# another user. Without either, names what needs root (`what`) and the command to run by hand
# (`by_hand`), and exits.
as_root() {
  AS_ROOT=()
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    AS_ROOT=(sudo -n)
    return 0
  fi
  echo "error: $1 needs root:" >&2
  echo "  $2" >&2
  exit 1
}

# Configures (once) and builds the given preset in parallel: every target, or those named after
# --target; other arguments go to the configuration.
build_preset() {
  local preset=$1
  shift
  local configure=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
      targets+=(--target "$2")
      shift 2
    else
      configure+=("$1")
      shift
    fi
  done
  cd "$PLOTMETER_ROOT"
  if [ ! -f "build/$preset/CMakeCache.txt" ]; then
    cmake --preset "$preset" "${configure[@]}"
  else
    cmake --preset "$preset" "${configure[@]}" >/dev/null
  fi
  cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}"
}

# Makes the given locale (such as de_DE.UTF-8) available, generating it once when it is not.
ensure_locale() {
  local name=$1
  local wanted
  wanted=$(echo "${name%%.*}.${name#*.}" | tr '[:upper:]' '[:lower:]' | tr -d -)
  if locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d - | grep -qx "$wanted"; then
    return 0
  fi
  echo "Generating the locale $name"
  as_root "the locale $name is missing and generating it" \
    "sudo sh -c 'echo \"$name ${name#*.}\" >>/etc/locale.gen && locale-gen'"
  if ! grep -qx "$name ${name#*.}" /etc/locale.gen 2>/dev/null; then
    echo "$name ${name#*.}" | "${AS_ROOT[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${AS_ROOT[@]}" locale-gen >/dev/null
}
