#!/usr/bin/env bash
# Builds the benchmarks in Release (warnings are errors there too) and runs every
# benchmark program once, briefly, so that a benchmark that no longer builds or runs
# is noticed. The figures of such a short run mean nothing; run the programs by
# hand for them (README, "Benchmarks").
# Exits non-zero when the build fails, a program is missing or one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-env.sh
BENCH_DIR=${BENCH_DIR:-build-bench}

# Only the benchmarks and what they link: the tests are built (with sanitizers) by test.sh.
cmake -S . -B "$BENCH_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMISSIVANT_GUI=OFF -DMISSIVANT_BENCH=ON \
    -DMISSIVANT_TESTS=OFF
cmake --build "$BENCH_DIR"

# The small cases of each program (a regular expression over benchmark names);
# a program not listed runs every case once.
filter_for() {
    case "$1" in
        BoxManagerBench) echo '/(4000|10000)(/|$)' ;;
        BulkActionsBench) echo 'InboxDelete|StatusCheck' ;;
        InboxReceiveBench) echo '/500' ;;
        StartupBench) echo '/(0|1000)(/|$)' ;;
        *) echo '.' ;;
    esac
}

shopt -s nullglob
programs=()
for src in bench/*.cpp; do
    programs+=("$(basename "$src" .cpp)")
done
if [ "${#programs[@]}" -eq 0 ]; then
    echo "bench-smoke: no benchmark sources" >&2
    exit 1
fi
for name in "${programs[@]}"; do
    program="$BENCH_DIR/bench/$name"
    if [ ! -x "$program" ]; then
        echo "bench-smoke: $program was not built (is libbenchmark-dev installed?)" >&2
        exit 1
    fi
    echo "== $name"
    "$program" --benchmark_min_time=0.01 --benchmark_filter="$(filter_for "$name")"
done
