#!/usr/bin/env bash
# Builds and starts Missivant. When no service account is configured, the
# bundled service simulator is started on 127.0.0.1 and the program talks to it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-env.sh
BUILD_DIR=${BUILD_DIR:-build-run}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMISSIVANT_BENCH=OFF -DMISSIVANT_SANITIZE=OFF
cmake --build "$BUILD_DIR" --target missivant $( [ -f tools/service-sim/SimMain.cpp ] && echo service-sim )
# The shipped Lumi-card samples are staged in the build's share folder.
export XDG_DATA_DIRS="$(realpath "$BUILD_DIR")/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
SIM_PID=""
if [ -z "${MISSIVANT_SERVICE_URL:-}" ] && [ -x "$BUILD_DIR/tools/service-sim/service-sim" ]; then
    "$BUILD_DIR/tools/service-sim/service-sim" --http-port 18080 --seed-inbox 3 --auto-reply &
    SIM_PID=$!
    export MISSIVANT_SERVICE_URL="http://127.0.0.1:18080"
fi
trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
"$BUILD_DIR/missivant" "$@"
