#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds
# the whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer
# (leak detection on) into build-asan/ and runs every test there.
# SANITIZE=0 skips the second pass; ASAN_BUILD_DIR moves it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure -j"$(nproc)")

if [ "${SANITIZE:-1}" = "0" ]; then
    exit 0
fi
asan="${ASAN_BUILD_DIR:-$root/build-asan}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$asan" -j"$(nproc)"
# For whole stacks through Qt (built without frame pointers) rerun a failing
# test with ASAN_OPTIONS=fast_unwind_on_malloc=0: several times slower, so not here.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$asan"
ctest --output-on-failure -j"$(nproc)"
