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
targets=(vt_screen capture_cleaning patch_removal rtf_reader script_host telnet_line address_book order_file user_scripts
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

# libvterm built from Debian's source package with the same sanitizers and coverage, so that faults
# inside the library show (it has no debug build of its own); the system's libvterm where the
# source cannot be had. TRELVANE_FUZZ_VTERM=system skips it. The choice is kept in $dir/vterm.used.
vterm_dir=$dir/vterm
build_vterm() {
  local src=$vterm_dir/src top sudo_= mirror codename
  [ "$(id -u)" = 0 ] || sudo_=sudo
  mkdir -p "$src"
  top=$(ls -d "$src"/libvterm-*/ 2>/dev/null | head -1)
  if [ -z "$top" ]; then
    if ! (cd "$src" && apt-get source -qq libvterm >/dev/null 2>&1); then
      # No source lines in apt's lists: add one for the mirror in use, then try once more.
      # The mirror of the first list entry in use (not of a comment: a list may name a snapshot there).
      mirror=$({ sed -n 's|^URIs: *\(https\?://[^ ]*debian/\?\)$|\1|p' /etc/apt/sources.list.d/debian.sources
                 sed -n 's|^deb \(\[[^]]*\] \)\?\(https\?://[^ ]*debian/\?\) .*|\2|p' /etc/apt/sources.list; } 2>/dev/null | head -1)
      codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
      [ -n "$mirror" ] && [ -n "$codename" ] || return 1
      # In the form of the machine's own list: a one-line entry beside a deb822 list that names
      # its keyring makes apt refuse both. A source line apt will not take is removed again.
      local list=/etc/apt/sources.list.d/trelvane-deb-src.list keyring
      keyring=$(grep -hom1 '^Signed-By: .*' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        list=/etc/apt/sources.list.d/trelvane-deb-src.sources
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n%s\n' "$mirror" "$codename" "$keyring" |
          $sudo_ tee "$list" >/dev/null || return 1
      else
        echo "deb-src $mirror $codename main" | $sudo_ tee "$list" >/dev/null || return 1
      fi
      if ! $sudo_ apt-get update -qq >/dev/null 2>&1; then
        $sudo_ rm -f "$list"
        return 1
      fi
      (cd "$src" && apt-get source -qq libvterm >/dev/null 2>&1) || return 1
    fi
    top=$(ls -d "$src"/libvterm-*/ 2>/dev/null | head -1)
  fi
  [ -n "$top" ] && [ -f "$top/src/vterm.c" ] || return 1
  rm -rf "$vterm_dir/obj" "$vterm_dir/lib" "$vterm_dir/include"
  mkdir -p "$vterm_dir/obj" "$vterm_dir/lib/pkgconfig"
  local f
  for f in "$top"/src/*.c; do
    clang-14 -std=c99 -O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined \
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -I"$top/include" -I"$top/src" \
      -c "$f" -o "$vterm_dir/obj/$(basename "$f" .c).o" || return 1
  done
  ar rcs "$vterm_dir/lib/libvterm.a" "$vterm_dir"/obj/*.o
  cp -r "$top/include" "$vterm_dir/include"
  printf 'Name: vterm\nDescription: libvterm %s with the sanitizers\nVersion: %s\nLibs: -L%s -lvterm\nCflags: -I%s\n' \
    "$(basename "$top")" "$(basename "$top" | sed 's/^libvterm-//')" "$vterm_dir/lib" "$vterm_dir/include" \
    >"$vterm_dir/lib/pkgconfig/vterm.pc"
}
if [ "${TRELVANE_FUZZ_VTERM:-}" != system ] && { [ -f "$vterm_dir/lib/libvterm.a" ] || build_vterm; }; then
  vterm_used="sanitized libvterm $(sed -n 's/^Version: //p' "$vterm_dir/lib/pkgconfig/vterm.pc") built from Debian's source ($vterm_dir)"
  export PKG_CONFIG_PATH=$vterm_dir/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
else
  vterm_used="system libvterm $(pkg-config --modversion vterm) (not sanitized)"
fi
echo "fuzz.sh: $vterm_used"
if [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/vterm.used" 2>/dev/null)" != "$vterm_used" ]; then
  rm -f "$dir/CMakeCache.txt" "$dir/build.ninja"
fi
if [ ! -f "$dir/build.ninja" ]; then
  # -O1 with line tables only: quicker to build, and the stacks of a report still name the lines.
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DTRELVANE_FUZZ=ON -DTRELVANE_BENCH=OFF -DTRELVANE_UNITY=OFF >/dev/null
  echo "$vterm_used" >"$dir/vterm.used"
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
  # The screen's floods of 64 KiB take tens of seconds under the sanitizers on a busy machine.
  options=()
  timeout=30
  [ "$t" != capture_cleaning ] || options=(-max_len=1048576)
  [ "$t" != vt_screen ] || timeout=120
  if ! "$dir/bin/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 -print_final_stats=1 \
      "${options[@]}" -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" "$root/fuzz/corpus/$t"; then
    echo "== $t: FAILED (see $dir/crashes/$t/)"
    status=1
  fi
done
exit $status
