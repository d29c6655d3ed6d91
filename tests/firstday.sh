#!/usr/bin/env bash
# The README's first day walked in the main window under a virtual display: each step's menu path,
# captions and buttons, the new user's work done in the windows, and a picture of each step.
# Usage: tests/firstday.sh [output folder]   (default: build/firstday)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/firstday}"
./scripts/build.sh qwn6100-firstday template >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" ./build/tests/bin/qwn6100-firstday "$out"
