#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client (local computer, in-process server).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
exec ./build/bin/qwn6100 "$@"
