#!/usr/bin/env bash
# Builds Missivant with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test (each window test on a virtual X display of its own); then builds the engine with
# ThreadSanitizer and runs the engine tests that use threads (gateway, shell, account,
# sources).
# Last it builds the benchmarks in Release and runs each once, briefly
# (scripts/bench-smoke.sh; MISSIVANT_SKIP_BENCH=1 skips it).
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-env.sh
BUILD_DIR=${BUILD_DIR:-build-test}
TSAN_DIR=${TSAN_DIR:-build-tsan}
JOBS=$(nproc)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMISSIVANT_SANITIZE=ON
cmake --build "$BUILD_DIR"
# Each window test starts an X server of its own (tests/fixtures/own-display.sh).
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" "$@")

if [ "${MISSIVANT_SKIP_TSAN:-0}" != 1 ]; then
    # -O1 with line tables, like the other sanitizer build: the races are found the same.
    cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMISSIVANT_GUI=OFF \
        -DMISSIVANT_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
    cmake --build "$TSAN_DIR" --target test_gateway test_shell test_account test_sources
    # TSan needs the classic address-space layout on kernels with many random mmap bits.
    (cd "$TSAN_DIR" && TSAN_OPTIONS="halt_on_error=1" setarch "$(uname -m)" -R \
        ctest --output-on-failure -j "$JOBS" -R '^(gateway|shell|account|sources)$')
fi

# The benchmarks, built in Release and each run once briefly.
if [ "${MISSIVANT_SKIP_BENCH:-0}" != 1 ]; then
    bash scripts/bench-smoke.sh
fi
