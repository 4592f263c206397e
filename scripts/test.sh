#!/usr/bin/env bash
# Builds Missivant with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (the window tests under Xvfb). Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMISSIVANT_SANITIZE=ON
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
