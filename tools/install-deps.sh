#!/usr/bin/env bash
# Installs the Debian 12 packages Tavix builds, tests and runs with. Idempotent:
# installs only what is missing, and refreshes the package lists only when needed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6-dev qt6-svg-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-pdf-dev qt6-multimedia-dev qt6-image-formats-plugins
  libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev
  libmpv-dev libprotobuf-dev protobuf-compiler libzip-dev zlib1g-dev libpugixml-dev
  qtkeychain-qt6-dev libgtest-dev libgmock-dev
  xvfb xauth fonts-dejavu-core clang-format-14
  ffmpeg python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has empty lists; refresh them when any is older than a day too.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mmin -1440 2>/dev/null | head -1)" ]; then
  $SUDO apt-get update -qq
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
