#!/usr/bin/env bash
# Installs what is missing, builds what the program needs, and starts the client (local computer,
# in-process server): the client, the server, the till's voice companion, the account-set template,
# the upgrade and pinyin scripts, the report templates, the settings and pictures beside the
# program, and the help pages.
# ./test.sh builds the rest (tests, tools); a build of everything (./scripts/build.sh) has the
# benchmarks too.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh qwn6100 qwn6100-server qwn6100-voice template pinyinscript report-templates installation_settings help_pages
exec ./build/bin/qwn6100 "$@"
