#!/usr/bin/env bash
# Configures and builds the suite into build/ (BUILD_DIR and BUILD_TYPE may override).
# Arguments starting with -D go to the configure step, the others to the build
# (for instance: --target zdkTessaroITSM). JOBS sets the parallel jobs (default: the cores).
# A new build folder uses Ninja when it is installed; an existing one keeps its generator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type="${BUILD_TYPE:-Debug}"
jobs="${JOBS:-$(nproc)}"
configure=()
args=()
for a in "$@"; do
    case "$a" in
    -D*) configure+=("$a") ;;
    *) args+=("$a") ;;
    esac
done
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    configure+=(-G Ninja)
fi
echo "build.sh: configuring $build ($type)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" ${configure[@]+"${configure[@]}"} >/dev/null

# How much is left to do, so a first build does not look like a hang.
targets=()
for a in ${args[@]+"${args[@]}"}; do
    [ "$a" = "--target" ] || targets+=("$a")
done
what="${targets[*]:-every target}"
if [ -f "$build/build.ninja" ] && [ ! -f "$build/.ninja_log" ]; then
    steps="$(ninja -C "$build" -t commands ${targets[@]+"${targets[@]}"} 2>/dev/null | wc -l)"
    echo "build.sh: first build of $what: $steps steps with $jobs jobs (every program and test in Debug: about 6 minutes on 4 free cores)"
else
    echo "build.sh: building $what with $jobs jobs (only what changed)"
fi
cmake --build "$build" -j"$jobs" ${args[@]+"${args[@]}"}
