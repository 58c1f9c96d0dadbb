# What the tools share, sourced by each: the repository's root, the Wine
# prefix programs run in (unless WINEPREFIX names another) and their TMPDIR,
# and how a build folder is configured for the cross compiler.
flz_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
flz_wineprefix="$flz_root/build/wineprefix"

# Wine finds its server (or starts one) in a folder under TMPDIR, unless the
# system gives it one of its own: one TMPDIR for every Wine program, whatever
# the caller's, so that all share the server the tools keep up.
flz_wine_environment() {
  export TMPDIR="$flz_root/build/wine-tmp"
  mkdir -p "$TMPDIR"
}

# flz_configure DIR [cmake options...]
flz_configure() {
  local dir=$1
  shift
  cmake -S "$flz_root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$flz_root/cmake/i686-w64-mingw32.cmake" "$@"
}

# flz_command_line_fits NAME PROGRAM [ARGS...]: whether Windows can pass this
# command line (at most 32,766 UTF-16 units as Wine writes it), and if not a
# line on stderr that NAME starts. Past it, Wine starts nothing and says
# nothing. Wine writes the program's Windows path in quotes, then each
# argument after a space: a quote as \", with the backslashes before it
# doubled; an argument that is empty or holds a space or a tab in quotes,
# with the backslashes before its closing quote doubled. Counted from the
# bytes, whatever the locale: each byte that does not continue a UTF-8
# sequence is one unit, the lead byte of a four-byte sequence one more.
flz_command_line_fits() {
  local name=$1
  shift
  local program=$1
  [ -e "$program" ] && program="Z:$(realpath "$program")"
  # Each argument as Wine writes it, one per NUL-ended record; the first is the program.
  local quoted='
    s/(\\*)"/\1\1\\"/g
    1b quote
    /^$/b quote
    /[[:blank:]]/b quote
    b
    :quote
    s/(\\*)$/\1\1/
    s/^/"/
    s/$/"/'
  local written units
  written=$(printf '%s\0' "$program" "${@:2}" | LC_ALL=C sed -z -E "$quoted" | LC_ALL=C tr -d '\200-\277' | wc -c)
  # The NULs stand for the spaces between arguments, one too many.
  units=$(( written - 1 + $(printf '%s' "$program" "${@:2}" | LC_ALL=C tr -dc '\360-\364' | wc -c) ))
  [ "$units" -le 32766 ] && return 0
  echo "$name: the command line is $units UTF-16 units long; Windows passes at most 32766" >&2
  return 1
}
