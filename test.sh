#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: first the Release build
# (unit and end-to-end tests), then the unit tests again under AddressSanitizer and UBSan, then the
# thread stress tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

tovi_install_packages
jobs="$(tovi_jobs)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Release -DTOVI_SANITIZE=ON
cmake --build build-sanitize -j"$jobs" --target tovi_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# Our code is instrumented, JUCE's modules are not (as in the build above); any race report fails,
# and nothing is suppressed.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DTOVI_SANITIZE_THREAD=ON
cmake --build build-tsan -j"$jobs" --target tovi_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -R 'Threads\.'
