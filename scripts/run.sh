#!/usr/bin/env bash
# Builds the program (installing what is missing first) and runs it with the arguments given.
# Only the program and the data it reads are built here; scripts/test.sh builds the tests and the
# benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -x "$root/build/bin/trelvane" ]; then
  echo "run.sh: building the program in build/ before its first start: only what it needs (scripts/test.sh builds" \
       "the tests), about 3.5 minutes on two cores, under 2 minutes on eight; later starts come at once." >&2
fi
TRELVANE_BUILD_TARGET=trelvane "$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/trelvane" "$@"
