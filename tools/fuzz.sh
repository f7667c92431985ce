#!/usr/bin/env bash
# Fuzzes the parsers of outside input: builds tests/fuzz with libFuzzer under
# clang (AddressSanitizer and UndefinedBehaviorSanitizer on) into build-fuzz/
# and runs every target for the given number of minutes (default 5), one core
# each, FUZZ_JOBS targets at a time (default: half the cores).
# Findings land in build-fuzz/findings/<target>/; the script fails when any
# target found something. Keep a finding as tests/fuzz/crashes/<target>/<name>
# once it is mended: every normal build replays it as a test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-5}"
targets=(json soap ini cipher dataprotection update xlsx)
jobs="${FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

"$root/tools/install-deps.sh"
# clang and its libFuzzer runtime are needed here only.
missing=()
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DZDK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_target() {
    local name="$1" work="$build/corpus/$1" findings="$build/findings/$1"
    mkdir -p "$work" "$findings"
    "$build/tests/fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$root/tests/fuzz/corpus/$name" \
        >"$build/fuzz_$name.log" 2>&1 || true
}
running=0
for name in "${targets[@]}"; do
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
for name in "${targets[@]}"; do
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$name.log" | grep -o '[0-9]*$' || echo "?")
    found=$(find "$build/findings/$name" -type f | wc -l)
    echo "fuzz_$name: $runs inputs in $minutes min, $found finding(s)"
    if [ "$found" -gt 0 ] || [ "$runs" = "?" ]; then
        status=1
        tail -n 40 "$build/fuzz_$name.log"
    fi
done
exit "$status"
