#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release (build-release/ at
# the top of the tree, whatever folder this is started from) and runs them.
#
#   tools/bench.sh                      every benchmark
#   tools/bench.sh bench_store_save     only the ones named
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-release}"
"$root/tools/install-deps.sh"
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
    mapfile -t benches < <(sed -n 's/^add_executable(\(bench_[A-Za-z0-9_]*\).*/\1/p' "$root/bench/CMakeLists.txt")
fi
BUILD_DIR="$build" BUILD_TYPE=Release "$root/tools/build.sh" --target "${benches[@]}"
for b in "${benches[@]}"; do
    echo "== $b"
    "$build/bench/$b"
done
