#!/usr/bin/env bash
# Configures and builds the fuzzing tree build-fuzz/ (clang 14, coverage-instrumented,
# AddressSanitizer + UndefinedBehaviorSanitizer); only the fuzz targets and the
# libraries they test are built.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-gline-tables-only" -DCORVAT_FUZZ=ON "$@"
cmake --build build-fuzz -j "$(nproc)" --target corvat_fuzzers
