#!/usr/bin/env bash
# tests/layers/check_layers_test.sh SOURCE_ROOT WORK: tools/check-layers.sh on
# a copy of the plugin's folders, as it is and with a fault planted (an
# include of a higher layer; a KERNEL32 call in an object built from
# filelist/; a lookup by name in filelist/). Each fault fails the check with a
# line naming the file.
set -euo pipefail
source_root=$1
# A folder of this call's own beside WORK, so that runs side by side do not meet.
work=$(mktemp -d "$2.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/tree"
tree=$work/tree
cp -r "$source_root"/{tools,platform,host,filelist,plugin,checking} "$tree"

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

# A build folder that makes one object from filelist/, compiled from SOURCE.
fake_build() {   # DIR C-SOURCE
  local dir=$1 object=filelist/CMakeFiles/planted.dir/planted.cpp.obj
  mkdir -p "$dir/${object%/*}"
  printf 'build %s: phony\n' "$object" >"$dir/build.ninja"
  printf '%s\n' "$2" >"$dir/planted.c"
  i686-w64-mingw32-gcc -c -o "$dir/$object" "$dir/planted.c"
}

expect "the tree as it is" 0 "layers: each folder includes only those below it"

fake_build "$work/clean" 'int planted(void) { return 1; }'
expect "an object without imports" 0 "KERNEL32 only through platform/" "$work/clean"

fake_build "$work/calls" '#include <windows.h>
void planted(void) { WIN32_FIND_DATAW d; FindFirstFileW(L"*", &d); }'
expect "a KERNEL32 call from filelist/" 1 \
  "layers: filelist/planted.cpp imports KERNEL32's FindFirstFileW outside platform/" "$work/calls"

sed -i '1i #include "filelist/file_entry.h"' "$tree/host/string_ref.cpp"
expect "an include of filelist/ in host/" 1 \
  "layers: host/string_ref.cpp:1 includes filelist/file_entry.h: filelist/ is above host/"

planted=$tree/filelist/path_rules.cpp
echo 'void* Planted(HMODULE k) { return (void*)GetProcAddress(k, "FindFirstFileW"); }' >>"$planted"
expect "a lookup by name in filelist/" 1 \
  "layers: filelist/path_rules.cpp:$(wc -l <"$planted") looks a function up by name (GetProcAddress) outside platform/"

[ "$failed" -eq 0 ] && echo "layers: every planted fault named, the tree as it is clean"
exit "$failed"
