#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: in a normal build, in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets in a clang
# build of their own, and the Windows host cross-built and run under wine. Fails on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# Every C and C++ file in the form .clang-format gives it (scripts/format.sh applies it).
./scripts/format.sh --check

jobs=$(nproc)
# The build's outside addresses (directory, probe, manifest) point at a closed port on
# loopback in the test trees, so that no test, not even one that runs the real entry,
# ever reaches for a host outside this machine.
nowhere=http://127.0.0.1:9
outside=(-DCORVAT_DIRECTORY_URL=$nowhere/api/v1 -DCORVAT_PROBE_URL=$nowhere/generate_204
         -DCORVAT_MANIFEST_URL=$nowhere/manifest.json)
run_tree() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${outside[@]}" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

# Line tables only (-g1): backtraces and sanitizer reports keep files and lines, and
# the trees build faster than with full debug information.
# The normal tree is built without the precompiled headers, so that every run checks
# that each file includes what it uses (the ASan tree keeps them): about 350 CPU
# seconds more than with them, the cheapest of the ways measured. Warnings in our own
# code are errors here, as in the Windows build, so that one is seen before that step.
run_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DCORVAT_PCH=OFF -DCORVAT_WERROR=ON
# Every QML file of ours without a qmllint warning, against the QML modules just built.
./scripts/qmllint.sh build

. scripts/sanitizers.env
run_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DCORVAT_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1"

# The fuzz targets, in a tree of their own: each over its seed corpus and briefly beyond.
./scripts/build-fuzz.sh
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs"

# The Windows host (host/win), a build of its own: cross-built with mingw-w64, its tests
# run headless under wine in a prefix inside build-win.
cmake -S host/win -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/host/win/cmake/mingw-w64.cmake"
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure --no-tests=error -j "$jobs"

# The whole point for Windows (scripts/windows.sh): the product build with the Windows Qt
# of ../shared/toolchains, laid out as it ships, its setup program, the adapter's tests
# under wine, and the point under wine end to end against the development server of the
# normal tree: bound, its codes read back, restarted, installed and updated by its setup.
./scripts/windows.sh build
