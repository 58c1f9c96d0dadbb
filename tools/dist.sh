#!/usr/bin/env bash
# Builds the release DLL in a clean build/dist and packs it, with the class
# reference, the licence and the changelog, into dist/FileListZEK-<version>-win32.zip.
# In a git checkout everything comes from the commit's own files, exported into
# build/dist/source: no untracked or ignored file, no flag on the index and no
# filter can change a byte. Any clone of a commit, at any path and time, gives
# the same bytes: the archive's entries come in a fixed order, with fixed
# permissions and the commit's date.
# Prints "<sha256>  <archive>" on stdout; everything else goes to stderr.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
root=$flz_root
build="$root/build/dist"
out="$root/dist"
fail() { echo "./run dist: $*" >&2; exit 70; }

# A checkout as git itself sees it, whatever path (a symbolic link, say)
# reaches it: the top of its work tree. A tree without a .git of its own,
# inside another repository or none, is not one.
in_git=false
prefix=$(git -C "$root" rev-parse --show-prefix 2>/dev/null) && [ -z "$prefix" ] && in_git=true

# The commit's own bytes, or nothing: a tracked file changed, staged or not,
# would give an archive that is not the tree it was made in. Files git is told
# not to look at (assume-unchanged, or skip-worktree and present) are compared
# by their bytes.
if $in_git; then
  changed=$(git -C "$root" diff --name-only HEAD --) || fail "git cannot compare the tree with HEAD"
  while IFS= read -r -d '' entry; do
    tag=${entry%% *} file=${entry#* }
    case $tag in
      [a-z]) ;;
      S) [ -e "$root/$file" ] || continue ;;
      *) continue ;;
    esac
    [ "$(git -C "$root" hash-object -- "$file" 2>/dev/null)" = "$(git -C "$root" rev-parse -q --verify "HEAD:$file")" ] ||
      changed+=${changed:+$'\n'}$file
  done < <(git -C "$root" ls-files -v -z)
  [ -z "$changed" ] ||
    fail "tracked files differ from the commit $(git -C "$root" rev-parse --short HEAD): $(paste -sd, - <<<"$changed" | sed 's/,/, /g'); commit or stash them"
fi

# The sources: in a checkout the commit's blobs as they are stored, with their
# modes; outside git, the tree itself.
rm -rf "$build"
mkdir -p "$build"
src=$root
if $in_git; then
  src="$build/source"
  git -C "$root" ls-tree -r -z HEAD >"$build/files" || fail "git cannot list the commit's files"
  while IFS= read -r -d '' entry; do
    meta=${entry%%$'\t'*} file=${entry#*$'\t'}
    read -r mode _ object <<<"$meta"
    mkdir -p -- "$(dirname -- "$src/$file")" || fail "cannot make a folder for $file in $src"
    case $mode in
      120000) ln -s -- "$(git -C "$root" cat-file blob "$object")" "$src/$file" ;;
      160000) mkdir -p -- "$src/$file" ;;  # a submodule: its folder, empty
      *) git -C "$root" cat-file blob "$object" >"$src/$file" || fail "git cannot read $file of the commit"
         [ "$mode" != 100755 ] || chmod +x -- "$src/$file" ;;
    esac
  done <"$build/files"
fi

# The date every entry carries: SOURCE_DATE_EPOCH if given, else the commit's,
# else (a tree outside git) the latest release's day.
read -r top date < <(bash "$root/tools/changelog-release.sh" "$src/CHANGELOG.md") ||
  fail "CHANGELOG.md names no release"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif $in_git; then
  epoch=$(git -C "$root" log -1 --format=%ct)
else
  epoch=$(date -u -d "$date" +%s)
fi
# Zip keeps times from 1980-01-01 to 2107-12-31 23:59:58, in two-second steps
# (an odd second rounds up, so the last one would wrap to 1980).
if ! [[ $epoch =~ ^[0-9]{1,10}$ ]] || [ "$epoch" -lt 315532800 ] || [ "$epoch" -gt 4354819198 ]; then
  fail "the archive's date ($epoch seconds since 1970) is not one a zip entry can hold: from 315532800 (1980-01-01) to 4354819198 (2107-12-31 23:59:58)"
fi

dll="$build/build"
cmake -S "$src" -B "$dll" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS=-s >&2 || fail "cmake could not configure $dll"
cmake --build "$dll" --target FileListZEK >&2 || fail "the build failed (its log is above)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dll/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $dll/CMakeCache.txt"
[ "$top" = "$version" ] || fail "CHANGELOG.md's latest release is $top, the build's version $version"

stage="$build/stage"
files=(FileListZEK.dll FileListZEK.md LICENSE CHANGELOG.md SHA256SUMS)
mkdir -p "$stage" "$out"
cp "$dll/plugin/FileListZEK.dll" "$src/docs/FileListZEK.md" "$src/LICENSE" "$src/CHANGELOG.md" "$stage/"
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
