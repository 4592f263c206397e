# Sourced by the build scripts (test.sh, bench-smoke.sh, run.sh) from the top of the
# checkout. The compiler cache keys objects by paths relative to the checkout and not
# by the build folder, so that a fresh clone elsewhere (CI) reuses what this tree
# compiled (the objects name no folder: see -ffile-prefix-map in CMakeLists.txt).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# Three builds (sanitizers, ThreadSanitizer, Release benchmarks) of the whole tree.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
