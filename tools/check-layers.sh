#!/usr/bin/env bash
# tools/check-layers.sh BUILD_DIR...
# The plugin's layers point one way: plugin over filelist over host over
# platform. Fails, naming the file, on an include of a higher layer, on a
# KERNEL32 function imported by an object built from outside platform/, and on
# a function looked up by name (GetProcAddress) outside platform/, which no
# import would show.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Lowest first. The checking build's platform layer stands in for platform/.
layers=(platform host filelist plugin)
checking_platform=checking/checked_platform.cpp

rank_of() {   # PATH (relative to the root) -> the layer's rank, or nothing
  local first=${1%%/*} k
  for k in "${!layers[@]}"; do
    if [ "${layers[$k]}" = "$first" ]; then
      echo "$k"
      return
    fi
  done
}

failures=0
fail() {
  echo "layers: $*" >&2
  failures=$((failures + 1))
}

# Includes. A quoted name is looked for beside the file first, then from the
# root, the one include root the plugin has.
mapfile -t files < <(find "${layers[@]}" -type f | sort; echo "$checking_platform")
for file in "${files[@]}"; do
  if [ "$file" = "$checking_platform" ]; then
    own=0
  else
    own=$(rank_of "$file")
  fi
  [ -n "$own" ] || continue
  while IFS=: read -r line name; do
    candidate=$(dirname "$file")/$name
    [ -e "$candidate" ] || candidate=$name
    target=$(realpath -m --relative-to="$root" "$candidate")
    rank=$(rank_of "$target")
    if [ -n "$rank" ] && [ "$rank" -gt "$own" ]; then
      fail "$file:$line includes $target: ${layers[$rank]}/ is above ${layers[$own]}/"
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" |
           sed -E 's/^([0-9]+):[^"<]*["<]([^">]+)[">].*/\1:\2/')
done

# Lookups by name, which no import table shows.
while IFS=: read -r file line _; do
  fail "$file:$line looks a function up by name (GetProcAddress) outside platform/"
done < <(grep -rn -w GetProcAddress host filelist plugin | sort || true)

# The bench builds on the checking build and the emulator, nothing of tests/.
while IFS=: read -r file line _; do
  fail "$file:$line reaches into tests/ from bench/"
done < <(grep -n -E 'flz_test_|tests/' bench/CMakeLists.txt bench/*.cpp bench/*.h | sort || true)

# KERNEL32 imports, told apart by MinGW's import library: every function it
# imports has an __imp_ symbol there.
nm=i686-w64-mingw32-nm
kernel32=$(i686-w64-mingw32-gcc -print-file-name=libkernel32.a)
[ -f "$kernel32" ] || { echo "layers: no libkernel32.a from the cross compiler" >&2; exit 1; }
declare -A imported
while read -r symbol; do
  imported[$symbol]=1
done < <("$nm" "$kernel32" 2>/dev/null | awk '$2 == "I" && $3 ~ /^__imp_/ { print substr($3, 7) }')

objects=0
declare -A reported   # once, however many builds show it
for build in "$@"; do
  [ -d "$build" ] || { echo "layers: no build in $build" >&2; exit 1; }
  build=$(cd "$build" && pwd)
  # The objects the build makes now (not those of sources gone since), by
  # CMake's names: SUBDIR/CMakeFiles/TARGET.dir/SOURCE.obj, the source's path
  # from SUBDIR's source folder with each ".." written "__".
  while IFS= read -r object; do
    subdir=${object%%CMakeFiles/*}
    source=${object#*CMakeFiles/*.dir/}
    source=${source%.obj}
    IFS=/ read -r -a parts <<<"$source"
    source=$subdir
    for part in "${parts[@]}"; do
      [ "$part" = "__" ] && part=..
      source+=$part/
    done
    source=$(realpath -m --relative-to="$root" "$root/${source%/}")
    rank=$(rank_of "$source")
    [ -n "$rank" ] && [ "$rank" -gt 0 ] || continue
    objects=$((objects + 1))
    while read -r name; do
      if [ -n "${imported[$name]:-}" ] && [ -z "${reported[$source $name]:-}" ]; then
        reported[$source $name]=1
        shown=${name#_}
        fail "$source imports KERNEL32's ${shown%@*} outside platform/"
      fi
    done < <("$nm" -u "$build/$object" | awk '{ s = $NF; sub(/^__imp_/, "", s); print s }' | sort -u)
  done < <(ninja -C "$build" -t targets all | sed -n -E 's/^(.*CMakeFiles\/[^/]+\.dir\/.*\.obj): .*/\1/p')
done
if [ $# -gt 0 ] && [ "$objects" -eq 0 ]; then
  echo "layers: no object of the plugin's folders in $*" >&2
  exit 1
fi

[ "$failures" -eq 0 ] || exit 1
if [ $# -eq 0 ]; then
  echo "layers: each folder includes only those below it (no build given: imports not read)"
else
  echo "layers: each folder includes only those below it; KERNEL32 only through platform/"
fi
