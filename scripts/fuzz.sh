#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs them.
#
#   scripts/fuzz.sh                  every target, 60 seconds each, one after the other
#   scripts/fuzz.sh vt_screen 300    one target for five minutes
#   scripts/fuzz.sh all 0            build only
#
# A run starts from the target's seeds in fuzz/corpus/<target>/ and keeps the inputs it finds in
# <build>/corpus/<target>/; a crash is written to <build>/crashes/<target>/ and ends the run with a
# failure. Add the crash to fuzz/corpus/<target>/ once its fault is mended: the normal and the
# sanitizer builds replay that folder in their tests (fuzz.<target>).
# TRELVANE_FUZZ_DIR names the build folder (default build-fuzz), CMAKE_BUILD_PARALLEL_LEVEL its jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${TRELVANE_FUZZ_DIR:-$root/build-fuzz}
target=${1:-all}
seconds=${2:-60}

# Every target of fuzz/, those on the fewest libraries first.
targets=(vt_screen capture_cleaning rtf_reader script_host telnet_line address_book order_file user_scripts
         command_line release_import ld22_file census load_log ld22_capture)
if [ "$target" != all ]; then
  if [ ! -d "$root/fuzz/corpus/$target" ]; then
    echo "fuzz.sh: no target $target (targets: ${targets[*]})" >&2
    exit 2
  fi
  targets=("$target")
fi

"$root/scripts/install-deps.sh"
if ! command -v clang++-14 >/dev/null || [ -z "$(ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
  echo "fuzz.sh: installing clang-14 and its fuzzer runtime"
  sudo_=; [ "$(id -u)" = 0 ] || sudo_=sudo
  $sudo_ apt-get install -y clang-14 libclang-rt-14-dev >/dev/null
fi
if [ ! -f "$dir/build.ninja" ]; then
  # -O1 with line tables only: quicker to build, and the stacks of a report still name the lines.
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DTRELVANE_FUZZ=ON -DTRELVANE_BENCH=OFF >/dev/null
fi
for t in "${targets[@]}"; do
  cmake --build "$dir" --target "fuzz_$t"
done
[ "$seconds" -gt 0 ] || exit 0

# The targets run on the offscreen platform with a home of their own.
home=$dir/home
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/run"
export QT_QPA_PLATFORM=offscreen HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
  XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
status=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t"
  echo "== $t: $seconds s"
  # The capture's clean reads and writes in 64 KB blocks: its inputs may grow well past them.
  options=()
  [ "$t" != capture_cleaning ] || options=(-max_len=1048576)
  if ! "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
      "${options[@]}" -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" "$root/fuzz/corpus/$t"; then
    echo "== $t: FAILED (see $dir/crashes/$t/)"
    status=1
  fi
done
exit $status
