#!/usr/bin/env bash
# Builds everything and runs every test, twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs what is missing first.
# TRELVANE_NO_SANITIZE=1 skips the second round (quicker local runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

if [ "${TRELVANE_NO_SANITIZE:-0}" != 1 ]; then
  "$root/scripts/build.sh" "$root/build-asan" -DTRELVANE_SANITIZE=ON -DTRELVANE_UNITY=OFF -DTRELVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  (cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")
fi
