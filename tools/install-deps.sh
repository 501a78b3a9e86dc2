#!/usr/bin/env bash
# Installs the Debian packages Tilvax builds and tests with. Safe to run again.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
          librsvg2-bin libpng-dev libgl-dev python3 pkg-config libturbojpeg0-dev
          desktop-file-utils groff-base
          libvips-dev  # PNG, JPEG, TIFF, WebP and more for File > Open and tilvax-cli
          clang libclang-rt-dev  # clang and its runtimes build the libFuzzer targets
          # the Python module, its tests and tilvax.dask (Debian's /usr/bin/python3)
          pybind11-dev python3-dev python3-numpy python3-pandas python3-distributed python3-pytest)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# A locale with a decimal comma, for the test that the report's numbers ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! command -v locale-gen >/dev/null 2>&1; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq locales
  fi
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null || echo "install-deps: could not generate de_DE.UTF-8; the locale test will skip" >&2
fi
