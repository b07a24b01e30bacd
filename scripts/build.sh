#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh <build-dir> [extra cmake options...]
# TRELVANE_BUILD_TARGET names the one target to build (and what it needs); by default everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
"$root/scripts/install-deps.sh"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVANE_WERROR=ON "$@" >/dev/null
fi
cmake --build "$dir" ${TRELVANE_BUILD_TARGET:+--target "$TRELVANE_BUILD_TARGET"}
