#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors (the benchmarks, which no test runs, left
# out), and runs every test offscreen through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQWN6100_WERROR=ON -DQWN6100_BENCHMARKS=OFF >/dev/null
./scripts/build.sh
cd build
# Many tests spend part of their time waiting on a server process, a socket or a timer: twice as many
# tests as cores keep the cores busy (on two cores a quarter to a third less time than one a core).
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(( $(nproc) * 2 ))" "$@"
