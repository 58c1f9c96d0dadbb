#!/usr/bin/env bash
# Builds the release DLL and the two programs that list and check through it
# (flz-list.exe, flz-check.exe) in a clean build/dist and packs them, with the
# class reference, the licence and the changelog, into
# dist/FileListZEK-<version>-win32.zip.
# In a git checkout everything comes from the commit's own files, exported into
# build/dist/source: no untracked or ignored file, no flag on the index and no
# filter can change a byte. Any clone of a commit, at any path and time, gives
# the same bytes: the archive's entries come in a fixed order, with fixed
# permissions and the commit's date; a commit holding a symbolic link, whose
# bytes would be wherever it leads, is refused.
# Prints "<sha256>  <archive>" on stdout; everything else goes to stderr.
# Every failure is 70, with a "./run dist:" line.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
root=$flz_root
build="$root/build/dist"
out="$root/dist"
fail() { echo "./run dist: $*" >&2; exit 70; }
trap 'fail "a step failed (line $LINENO, status $?; its output is above)"' ERR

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
# modes, by NUL-separated names of any character; outside git, the tree itself.
why=$( { rm -rf -- "$build" && mkdir -p -- "$build"; } 2>&1) || fail "cannot make the folder $build: ${why##*: }"
# Before the build: a file where the archive's folder goes.
[ ! -e "$out" ] || [ -d "$out" ] || fail "cannot make the folder $out for the archive: a file has its name"
src=$root
if $in_git; then
  src="$build/source"
  git -C "$root" ls-tree -r -z HEAD >"$build/files" || fail "git cannot list the commit's files"
  links=()
  while IFS= read -r -d '' entry; do
    [ "${entry%% *}" != 120000 ] || links+=("${entry#*$'\t'}")
  done <"$build/files"
  if [ ${#links[@]} -gt 0 ]; then
    printf -v named '%q, ' "${links[@]}"
    fail "the commit holds symbolic links, whose bytes would be wherever they lead: ${named%, }"
  fi
  while IFS= read -r -d '' entry; do
    meta=${entry%%$'\t'*} file=${entry#*$'\t'}
    read -r mode _ object <<<"$meta"
    folder=$src
    [[ $file != */* ]] || folder+=/${file%/*}
    mkdir -p -- "$folder" || fail "cannot make a folder for $(printf '%q' "$file") in $src"
    case $mode in
      160000) mkdir -p -- "$src/$file" ;;  # a submodule: its folder, empty
      *) git -C "$root" cat-file blob "$object" >"$src/$file" || fail "git cannot read $(printf '%q' "$file") of the commit"
         [ "$mode" != 100755 ] || chmod +x -- "$src/$file" ;;
    esac
  done <"$build/files"
fi

# The date every entry carries: SOURCE_DATE_EPOCH if given, else the commit's,
# else (a tree outside git) the latest release's day.
release=$(cd "$src" && bash "$root/tools/changelog-release.sh" CHANGELOG.md 2>&1) || fail "$release"
read -r top date <<<"$release"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
elif $in_git; then
  epoch=$(git -C "$root" log -1 --format=%ct) || fail "git cannot give the commit's date"
else
  epoch=$(date -u -d "$date" +%s) || fail "CHANGELOG.md's latest release date $date is no day"
fi
# Zip keeps times from 1980-01-01 to 2107-12-31 23:59:58, in two-second steps
# (an odd second rounds up, so the last one would wrap to 1980).
if ! [[ $epoch =~ ^[0-9]{1,10}$ ]] || [ "$epoch" -lt 315532800 ] || [ "$epoch" -gt 4354819198 ]; then
  fail "the archive's date ($epoch seconds since 1970) is not one a zip entry can hold: from 315532800 (1980-01-01) to 4354819198 (2107-12-31 23:59:58)"
fi

dll="$build/build"
cmake -S "$src" -B "$dll" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_SHARED_LINKER_FLAGS=-s -DCMAKE_EXE_LINKER_FLAGS=-s >&2 ||
  fail "cmake could not configure $dll"
cmake --build "$dll" --target FileListZEK flz-list flz-check >&2 || fail "the build failed (its log is above)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dll/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $dll/CMakeCache.txt"
[ "$top" = "$version" ] || fail "CHANGELOG.md's latest release is $top, the build's version $version"

stage="$build/stage"
files=(FileListZEK.dll flz-list.exe flz-check.exe FileListZEK.md LICENSE CHANGELOG.md SHA256SUMS)
why=$(mkdir -p -- "$stage" "$out" 2>&1) || fail "cannot make the folder $out for the archive: ${why##*: }"
cp "$dll/plugin/FileListZEK.dll" "$dll/emulator/flz-list.exe" "$dll/emulator/flz-check.exe" \
  "$src/docs/FileListZEK.md" "$src/LICENSE" "$src/CHANGELOG.md" "$stage/"
(cd "$stage" && sha256sum "${files[@]:0:6}" >SHA256SUMS)
for f in "${files[@]}"; do
  chmod 644 "$stage/$f"
  touch -d "@$epoch" "$stage/$f"
done

archive="$out/FileListZEK-$version-win32.zip"
rm -f "$archive.tmp"
# -X: no owner or extra time fields; -D: no folder entries; UTC: zip writes local time.
(cd "$stage" && TZ=UTC zip -q -X -D -9 "$archive.tmp" "${files[@]}") || fail "zip failed"
mv -T -- "$archive.tmp" "$archive" || fail "cannot put the archive in place as $archive"
sha256sum "$archive"
