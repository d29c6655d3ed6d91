#!/usr/bin/env bash
# Pictures of the windows under a virtual display, for a person to compare with the design or
# with another build's: the connection choice, the first login, the main window and each of its
# menus, the business windows over a few rows, and the entries of their pickers as text.
# Usage: tests/screenshots.sh [output folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
./scripts/build.sh >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" ./build/tests/bin/qwn6100-screenshots "$out"
ls -1 "$out"
