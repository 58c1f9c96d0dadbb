#!/usr/bin/env bash
# tools/check-layers.sh BUILD_DIR...
# Every top folder is ranked, and each includes only what its rank allows. The
# plugin's layers point one way: plugin over filelist over host over
# platform, and none of them includes anything of the folders beside it.
# Fails, naming the file, on an include a folder may not make, on a top folder
# not ranked here, on the bench linking a target of tests/, on a KERNEL32
# function imported by an object built from outside platform/, and on a
# function looked up by name (GetProcAddress) outside platform/, which no
# import would show.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# The product's folders, lowest first: each includes only itself and those below.
layers=(platform host filelist plugin)
# The folders beside the product, and what each may include besides itself
# (* for anything of ours).
declare -A beside=(
  [checking]="platform"  # the checking build's platform layer, and its control
  [emulator]=""          # the host it plays, no code of the plugin's
  [bench]="platform host filelist plugin checking emulator"  # anything but tests/
  [tests]="*"
)
# Folders of no C or C++ code, and those git and the commands make.
not_code=(cmake docs tools .ci)
made=(.git build dist)

rank_of() {   # PATH (relative to the root) -> the layer's rank, or nothing
  local first=${1%%/*} k
  for k in "${!layers[@]}"; do
    if [ "${layers[$k]}" = "$first" ]; then
      echo "$k"
      return
    fi
  done
}

is_in() {   # WORD LIST...
  local word=$1 w
  shift
  for w in "$@"; do [ "$w" = "$word" ] && return 0; done
  return 1
}

failures=0
fail() {
  echo "layers: $*" >&2
  failures=$((failures + 1))
}

# Every top folder is ranked, so that one added later is given its place.
ranked=("${layers[@]}" "${!beside[@]}" "${not_code[@]}" "${made[@]}")
while IFS= read -r -d '' dir; do
  dir=${dir#./}
  is_in "$dir" "${ranked[@]}" || fail "$dir/ is a top folder that tools/check-layers.sh does not rank"
done < <(find . -mindepth 1 -maxdepth 1 -type d -print0 | sort -z)

# Includes. A quoted name is looked for beside the file first, then from the
# root; one whose first folder is no top folder is another library's.
for folder in "${layers[@]}" "${!beside[@]}"; do
  own=$(rank_of "$folder/")
  if [ -n "$own" ]; then
    may=("${layers[@]:0:own}")
  else
    read -r -a may <<<"${beside[$folder]}"
  fi
  [ -d "$folder" ] && [ "${may[*]-}" != "*" ] || continue
  allowed="only itself"
  [ ${#may[@]} -eq 0 ] || allowed+=" and $(printf '%s/ ' "${may[@]}" | sed 's/ $//; s/ /, /g')"
  while IFS= read -r file; do
    while IFS=: read -r line name; do
      case $name in */*) ;; *) continue ;; esac  # beside the file, or another library's
      candidate=${file%/*}/$name
      [ -e "$candidate" ] || candidate=$name
      case $candidate in
        *..* | *./* | *//*) target=$(realpath -m --relative-to="$root" "$candidate") ;;
        *) target=$candidate ;;
      esac
      top=${target%%/*}
      [ "$top" != "$target" ] && [ "$top" != .. ] && [ -d "$top" ] && [ "$top" != "$folder" ] || continue
      is_in "$top" "${may[@]}" && continue
      rank=$(rank_of "$target")
      if [ -n "$own" ] && [ -n "$rank" ]; then
        fail "$file:$line includes $target: $top/ is above $folder/"
      else
        fail "$file:$line includes $target: $folder/ includes $allowed"
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$file" |
             sed -E 's/^([0-9]+):[^"<]*["<]([^">]+)[">].*/\1:\2/')
  done < <(find "$folder" -type f | sort)
done

# Lookups by name, which no import table shows.
while IFS=: read -r file line _; do
  fail "$file:$line looks a function up by name (GetProcAddress) outside platform/"
done < <(grep -rn -w GetProcAddress host filelist plugin | sort || true)

# Nor does the bench build anything of tests/ (its includes are read above).
while IFS=: read -r file line _; do
  fail "$file:$line reaches into tests/ from bench/"
done < <(grep -n -H -E 'flz_test_|tests/' bench/CMakeLists.txt | sort || true)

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
  echo "layers: each folder includes only what its rank allows (no build given: imports not read)"
else
  echo "layers: each folder includes only what its rank allows; KERNEL32 only through platform/"
fi
