#!/usr/bin/env bash
# Installs what is missing, then in three passes:
#   1. builds the suite (Debug) into build/ and runs every test;
#   2. builds the benchmarks in Release into build-release/, so that an
#      optimised build cannot break unseen (tools/bench.sh runs them there);
#   3. builds the suite again with AddressSanitizer and UndefinedBehaviorSanitizer
#      (leak detection on) into build-asan/ and runs every test there.
# RELEASE=0 skips the second pass, SANITIZE=0 the third; BUILD_DIR,
# BENCH_BUILD_DIR and ASAN_BUILD_DIR move them; JOBS sets the parallel jobs
# (default: the cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export JOBS="${JOBS:-$(nproc)}"
started=$SECONDS
say() { echo "test.sh [$(( (SECONDS - started) / 60 )) min]: $*"; }

say "checking the Debian packages"
"$root/tools/install-deps.sh"

# The benchmarks are built in Release only (pass 2): a Debug build of them tells nothing more.
build="${BUILD_DIR:-$root/build}"
BUILD_DIR="$build" "$root/tools/build.sh" -DZDK_BENCHMARKS=OFF
say "running every test in $build"
(cd "$build" && ctest --output-on-failure -j"$JOBS")

if [ "${RELEASE:-1}" != "0" ]; then
    say "building the benchmarks in Release"
    BENCH_BUILD_DIR="${BENCH_BUILD_DIR:-$root/build-release}" "$root/tools/bench.sh" --build-only -DZDK_UNITY=ON
fi

if [ "${SANITIZE:-1}" = "0" ]; then
    say "done"
    exit 0
fi
asan="${ASAN_BUILD_DIR:-$root/build-asan}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
# Line tables only (-g1): the reports' stacks keep their functions, files and lines,
# and the files compile about a third faster than with full debug information.
# Unity batches (cmake/ZdkUnity.cmake) here and in the Release pass: the Debug pass
# has already compiled every file alone.
BUILD_DIR="$asan" "$root/tools/build.sh" -DZDK_BENCHMARKS=OFF -DZDK_UNITY=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
# For whole stacks through Qt (built without frame pointers) rerun a failing
# test with ASAN_OPTIONS=fast_unwind_on_malloc=0: several times slower, so not here.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
say "running every test in $asan"
(cd "$asan" && ctest --output-on-failure -j"$JOBS")
say "done"
