#!/usr/bin/env bash
# tests/layers/check_layers_test.sh SOURCE_ROOT WORK: tools/check-layers.sh on
# a copy of the source tree, as it is and with each kind of fault planted in
# turn: an include a folder may not make (a higher layer, a folder beside the
# product, tests/ from the bench, ...), a top folder the check does not rank,
# a target of tests/ linked by the bench, a KERNEL32 call in an object built
# from filelist/, a lookup by name in filelist/. Each fault fails the check
# with a line naming the file.
set -euo pipefail
source_root=$1
# A folder of this call's own beside WORK, so that runs side by side do not meet.
work=$(mktemp -d "$2.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
tree=$work/tree
mkdir -p "$tree"
# Every top folder but those git and the commands make.
for entry in "$source_root"/* "$source_root"/.[!.]*; do
  case ${entry##*/} in .git | build | dist) continue ;; esac
  [ -d "$entry" ] && cp -r "$entry" "$tree/"
done

failed=0
expect() {   # WHAT STATUS LINE ARGS...: the check exits STATUS and prints LINE
  local what=$1 want=$2 line=$3 status=0
  shift 3
  "$tree/tools/check-layers.sh" "$@" >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$line" "$work/out"; then
    echo "FAIL: $what: exit $status (want $want), wanted a line with: $line" >&2
    sed 's/^/  /' "$work/out" >&2
    failed=1
  fi
}

# FILE (from the tree's root) gets TEXT as its first line while the check runs.
plant_first_line() {   # WHAT FILE TEXT LINE
  local what=$1 file=$tree/$2
  cp "$file" "$work/kept"
  sed -i "1i $3" "$file"
  expect "$what" 1 "$4"
  cp "$work/kept" "$file"
}

# A build folder that makes one object from filelist/, compiled from SOURCE.
fake_build() {   # DIR C-SOURCE
  local dir=$1 object=filelist/CMakeFiles/planted.dir/planted.cpp.obj
  mkdir -p "$dir/${object%/*}"
  printf 'build %s: phony\n' "$object" >"$dir/build.ninja"
  printf '%s\n' "$2" >"$dir/planted.c"
  i686-w64-mingw32-gcc -c -o "$dir/$object" "$dir/planted.c"
}

expect "the tree as it is" 0 "layers: each folder includes only what its rank allows"

# Includes, one of each kind.
plant_first_line "an include of filelist/ in host/" host/string_ref.cpp '#include "filelist/file_entry.h"' \
  "layers: host/string_ref.cpp:1 includes filelist/file_entry.h: filelist/ is above host/"
plant_first_line "an include of checking/ in filelist/" filelist/path_rules.cpp '#include "checking/fault_control.h"' \
  "layers: filelist/path_rules.cpp:1 includes checking/fault_control.h: filelist/ includes only itself and platform/, host/"
plant_first_line "an include of emulator/ in host/" host/string_ref.cpp '#include "emulator/host.h"' \
  "layers: host/string_ref.cpp:1 includes emulator/host.h: host/ includes only itself and platform/"
plant_first_line "an include of tests/ in plugin/, from beside the file" plugin/plugin_main.cpp \
  '#include "../tests/support/test_support.h"' \
  "layers: plugin/plugin_main.cpp:1 includes tests/support/test_support.h: plugin/ includes only itself and platform/, host/, filelist/"
plant_first_line "an include of tests/ in bench/" bench/main.cpp '#include "tests/support/test_support.h"' \
  "layers: bench/main.cpp:1 includes tests/support/test_support.h: bench/ includes only itself and platform/, host/, filelist/, plugin/, checking/, emulator/"
plant_first_line "an include of host/ in checking/" checking/checked_platform.cpp '#include "host/string_ref.h"' \
  "layers: checking/checked_platform.cpp:1 includes host/string_ref.h: checking/ includes only itself and platform/"
plant_first_line "an include of plugin/ in emulator/" emulator/src/host.cpp '#include "plugin/file_list_class.h"' \
  "layers: emulator/src/host.cpp:1 includes plugin/file_list_class.h: emulator/ includes only itself"

mkdir "$tree/extra"
expect "a top folder the check does not rank" 1 \
  "layers: extra/ is a top folder that tools/check-layers.sh does not rank"
rmdir "$tree/extra"

cmake_file=$tree/bench/CMakeLists.txt
cp "$cmake_file" "$work/kept"
echo 'target_link_libraries(flz-bench PRIVATE flz_test_support)' >>"$cmake_file"
expect "a target of tests/ linked by the bench" 1 \
  "layers: bench/CMakeLists.txt:$(wc -l <"$cmake_file") reaches into tests/ from bench/"
cp "$work/kept" "$cmake_file"

fake_build "$work/clean" 'int planted(void) { return 1; }'
expect "an object without imports" 0 "KERNEL32 only through platform/" "$work/clean"

fake_build "$work/calls" '#include <windows.h>
void planted(void) { WIN32_FIND_DATAW d; FindFirstFileW(L"*", &d); }'
expect "a KERNEL32 call from filelist/" 1 \
  "layers: filelist/planted.cpp imports KERNEL32's FindFirstFileW outside platform/" "$work/calls"

planted=$tree/filelist/path_rules.cpp
echo 'void* Planted(HMODULE k) { return (void*)GetProcAddress(k, "FindFirstFileW"); }' >>"$planted"
expect "a lookup by name in filelist/" 1 \
  "layers: filelist/path_rules.cpp:$(wc -l <"$planted") looks a function up by name (GetProcAddress) outside platform/"

[ "$failed" -eq 0 ] && echo "layers: every planted fault named, the tree as it is clean"
exit "$failed"
