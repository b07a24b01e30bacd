#!/usr/bin/env bash
# Builds the program (installing what is missing first) and runs it with the arguments given.
# Only the program and the data it reads are built here; scripts/test.sh builds the tests and the
# benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$root/build/bin/trelvane" ]; then
  echo "run.sh: building Trelvane in build/ before its first start (a few minutes; later starts are quick)..." >&2
fi
TRELVANE_BUILD_TARGET=trelvane "$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/trelvane" "$@"
