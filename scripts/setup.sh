#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
packages=(
  cmake g++ ninja-build ccache pkg-config lld
  qt6-base-dev qt6-charts-dev qt6-5compat-dev libgl-dev
  libsqlite3-dev libxlsxwriter-dev libminizip-dev
  fonts-noto-cjk poppler-utils xvfb
  qt6-translations-l10n tango-icon-theme
  qt6-speech-dev qt6-speech-speechd-plugin qt6-declarative-dev
  # The voice companion's speech service and engine; espeak-ng's data holds the Mandarin voice (cmn).
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng espeak-ng-data
  # The spreadsheet programs the sheet tests open our exports with: openpyxl and LibreOffice's
  # calc without its desktop parts (headless conversions only).
  python3-openpyxl libreoffice-calc-nogui
  # A folder shown with the modes a stick or a share gives, and a FAT image served as a stick
  # (FUSE mounts), for the backup folder's tests; without FUSE they test what they can without it.
  bindfs fusefat dosfstools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
# With the recommended packages: Qt's platform plugins and fonts come that way.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
