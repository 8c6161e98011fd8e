#!/usr/bin/env bash
# Installs whatever Debian package the build, the tests or the benchmarks need and is missing.
# apt-get update runs only when something is missing, so a prepared machine starts at once.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache lld
  libwxgtk3.2-dev libgtk-3-dev libx11-dev libxi-dev libxtst-dev libjpeg-dev
  nlohmann-json3-dev rapidjson-dev
  libicu-dev libssl-dev
  libxlsxwriter-dev liborcus-dev libixion-dev libboost-dev zlib1g-dev
  libspeechd-dev speech-dispatcher
  libgtest-dev libgmock-dev xvfb xauth
  libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core locales
  poppler-utils qpdf imagemagick python3 python3-openpyxl
  python3-pyatspi at-spi2-core dbus orca xdotool openbox x11-utils
)

# One query for all of them: a query a package costs a minute on a busy machine.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [ "$status" = "install ok installed" ]; then
    installed[$name]=1
  fi
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
