# Shared by the project's commands: package installation and the build steps.
# Sourced, not run.

set -euo pipefail
PLOTMETER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages that building and testing need (Python for the manual's pages).
PLOTMETER_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
  libbenchmark-dev qt6-base-dev libgl-dev libxcb1-dev libpng-dev libturbojpeg0-dev
  libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev libheif-dev libpoppler-glib-dev libcairo2-dev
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
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "error: these Debian packages are missing and installing them needs root:" >&2
      echo "  sudo apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo -n)
    else
      echo "error: the locale $name is missing and generating it needs root:" >&2
      echo "  sudo sh -c 'echo \"$name ${name#*.}\" >>/etc/locale.gen && locale-gen'" >&2
      exit 1
    fi
  fi
  if ! grep -qx "$name ${name#*.}" /etc/locale.gen 2>/dev/null; then
    echo "$name ${name#*.}" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
}
