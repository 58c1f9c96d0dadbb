#!/usr/bin/env bash
# Builds the release DLL in a clean build/dist and packs it, with the class
# reference, the licence and the changelog, into dist/FileListZEK-<version>-win32.zip.
# Any clone of a commit, at any path and time, gives the same bytes: the archive's
# entries come in a fixed order, with fixed permissions and the commit's date.
# Prints "<sha256>  <archive>" on stdout; everything else goes to stderr.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
root=$flz_root
build="$root/build/dist"
out="$root/dist"
fail() { echo "./run dist: $*" >&2; exit 70; }

rm -rf "$build"
flz_configure "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS=-s >&2 ||
  fail "cmake could not configure $build"
cmake --build "$build" --target FileListZEK >&2 || fail "the build failed (its log is above)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
read -r top date < <(bash "$root/tools/changelog-release.sh" "$root/CHANGELOG.md") ||
  fail "CHANGELOG.md names no release"
[ "$top" = "$version" ] || fail "CHANGELOG.md's latest release is $top, the build's version $version"

# The date every entry carries: SOURCE_DATE_EPOCH if given, else the commit's,
# else (a tree outside git) the latest release's day.
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  epoch=$(git -C "$root" log -1 --format=%ct)
else
  epoch=$(date -u -d "$date" +%s)
fi
# Zip keeps local times from 1980 on, in two-second steps.
[ "$epoch" -ge 315532800 ] 2>/dev/null || fail "the archive's date ($epoch) is not a time after 1980"

stage="$build/stage"
files=(FileListZEK.dll FileListZEK.md LICENSE CHANGELOG.md SHA256SUMS)
mkdir -p "$stage" "$out"
cp "$build/plugin/FileListZEK.dll" "$root/docs/FileListZEK.md" "$root/LICENSE" "$root/CHANGELOG.md" "$stage/"
(cd "$stage" && sha256sum "${files[@]:0:4}" >SHA256SUMS)
for f in "${files[@]}"; do
  chmod 644 "$stage/$f"
  touch -d "@$epoch" "$stage/$f"
done

archive="$out/FileListZEK-$version-win32.zip"
rm -f "$archive.tmp"
# -X: no owner or extra time fields; -D: no folder entries; UTC: zip writes local time.
(cd "$stage" && TZ=UTC zip -q -X -D -9 "$archive.tmp" "${files[@]}") || fail "zip failed"
mv "$archive.tmp" "$archive"
sha256sum "$archive"
