# What the tools share, sourced by each: the repository's root, the Wine
# prefix programs run in (unless WINEPREFIX names another), and how a build
# folder is configured for the cross compiler.
flz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
flz_wineprefix="$flz_root/build/wineprefix"

# flz_configure DIR [cmake options...]
flz_configure() {
  local dir=$1
  shift
  cmake -S "$flz_root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$flz_root/cmake/i686-w64-mingw32.cmake" "$@"
}

# flz_command_line_fits NAME PROGRAM [ARGS...]: whether Windows can pass this
# command line (at most 32,765 UTF-16 units, the program's Windows path
# included), and if not a line on stderr that NAME starts. Past it, Wine starts
# nothing and says nothing. Counted from the bytes, whatever the locale: each
# byte that does not continue a UTF-8 sequence is one unit, the lead byte of
# a four-byte sequence one more.
flz_command_line_fits() {
  local name=$1
  shift
  local program=$1
  [ -e "$program" ] && program="Z:$(realpath "$program")"
  local units
  units=$(( $( { printf '%s\0' "$program" "${@:2}"; } | LC_ALL=C tr -d '\200-\277' | wc -c) +
            $( { printf '%s' "$program" "${@:2}"; } | LC_ALL=C tr -dc '\360-\364' | wc -c) ))
  [ "$units" -le 32765 ] && return 0
  echo "$name: the command line is $units UTF-16 units long; Windows passes at most 32765" >&2
  return 1
}
