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
