#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release (build-release/ at
# the top of the tree, whatever folder this is started from) and runs them.
#
#   tools/bench.sh                      every benchmark
#   tools/bench.sh bench_store_save     only the ones named
#   tools/bench.sh --build-only         builds them all, runs none (the test command's Release pass)
# Arguments starting with -D go to the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-release}"
run=1
if [ "${1:-}" = "--build-only" ]; then
    run=0
    shift
fi
"$root/tools/install-deps.sh"
mapfile -t known < <(sed -n 's/^add_executable(\(bench_[A-Za-z0-9_]*\).*/\1/p' "$root/bench/CMakeLists.txt")
benches=()
configure=()
for a in "$@"; do
    case "$a" in
    -D*) configure+=("$a") ;;
    *) benches+=("$a") ;;
    esac
done
if [ ${#benches[@]} -eq 0 ]; then
    benches=("${known[@]}")
fi
for b in "${benches[@]}"; do
    if ! printf '%s\n' "${known[@]}" | grep -qxF -- "$b"; then
        echo "bench.sh: no benchmark named \"$b\". The benchmarks are:" >&2
        printf '    %s\n' "${known[@]}" >&2
        exit 2
    fi
done
BUILD_DIR="$build" BUILD_TYPE=Release "$root/tools/build.sh" -DZDK_BENCHMARKS=ON ${configure[@]+"${configure[@]}"} --target "${benches[@]}"
[ "$run" = 1 ] || exit 0
# Each benchmark marks a missed target "MISSED"; the misses are listed at the end.
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
missed=()
for b in "${benches[@]}"; do
    echo "== $b"
    "$build/bench/$b" | tee "$out"
    if grep -q "MISSED" "$out"; then
        missed+=("$b")
    fi
done
if [ ${#missed[@]} -gt 0 ]; then
    echo "bench.sh: TARGET MISSED by ${missed[*]}"
else
    echo "bench.sh: every target met"
fi
