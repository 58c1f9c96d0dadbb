#!/usr/bin/env bash
# check_dist_guards.sh SOURCE WORK: in a checkout of SOURCE's working tree,
# ./run dist refuses a tree that differs from its commit (through a symbolic
# link too, a change git is told to assume away or to skip, and a mode
# change), a changelog whose latest release is another version, symbolic links
# in the commit, a file named dist, a date no zip entry can hold and a release
# date that is no day, each with exit 70 and a line; writes a folder whose name
# ends in a newline; takes the last date there is; calls started together all
# give the same archive, and so do an untracked header that an include would
# find and a symbolic link to the checkout; a lock that cannot be made and a
# set-up that fails are 70 with a line; and a tree outside git still builds, dated from
# the latest release.
set -uo pipefail
source_tree=$1
source "$(dirname "${BASH_SOURCE[0]}")/checkout.sh"
# A folder of this call's own beside WORK, so that runs side by side do not meet.
work=$(mktemp -d "$2.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
tree="$work/src"
checkout "$source_tree" "$tree" "2026-11-05 14:30:00 +0000"
unset SOURCE_DATE_EPOCH
status=0
fail() { echo "FAIL $*"; status=1; }

refused() {   # WHAT PATTERN [VAR=VALUE...]: dist (in $at, or the tree) exits 70 with a line matching PATTERN, and writes nothing
  local what=$1 pattern=$2
  shift 2
  local code=0
  env "$@" bash "${at:-$tree}/tools/dist.sh" >"$work/out" 2>"$work/err" || code=$?
  if [ "$code" -ne 70 ] || ! grep -qE "^\./run dist: $pattern" "$work/err" || [ -s "$work/out" ] ||
     compgen -G "$tree/dist/*.zip" >/dev/null; then
    fail "$what: exit $code, $(tail -c 300 "$work/err")"
  else
    echo "ok   $what: $(tail -n 1 "$work/err")"
  fi
}

echo "changed" >>"$tree/LICENSE"
refused "an unstaged change" "tracked files differ from the commit [0-9a-f]+: LICENSE; "
git -C "$tree" add LICENSE
refused "a staged change" "tracked files differ .*: LICENSE; "
git -C "$tree" rm -q --cached LICENSE && rm "$tree/docs/FileListZEK.md"
refused "a removed file, a file out of the index" "tracked files differ .*: LICENSE, docs/FileListZEK.md; "
git -C "$tree" checkout -q HEAD -- .

# A committed changelog whose latest release is not the build's version.
awk '!done && /^## \[[0-9]/ { print "## [99.0.0] - 2027-01-01\n"; done = 1 } { print }' "$tree/CHANGELOG.md" >"$work/changelog"
cp "$work/changelog" "$tree/CHANGELOG.md"
git -C "$tree" -c user.name=release -c user.email=release@localhost commit -q -am "another release"
refused "a changelog of another release" "CHANGELOG.md's latest release is 99\.0\.0, the build's version [0-9]+\.[0-9]+\.[0-9]+$"
git -C "$tree" reset -q --hard HEAD~1
rm -rf "$tree/dist"   # an archive it wrote, refusing nothing, would fail the checks below

# Symbolic links in the commit, to a file outside the tree and within it:
# refused by name, whatever they lead to.
echo "outside the tree" >"$work/outside.md"
ln -sfn "$work/outside.md" "$tree/docs/FileListZEK.md"
ln -s ../LICENSE "$tree/docs/licence link"
git -C "$tree" add -A docs
git -C "$tree" -c user.name=release -c user.email=release@localhost commit -q -m "links"
refused "symbolic links in the commit" \
  "the commit holds symbolic links, whose bytes would be wherever they lead: docs/FileListZEK\.md, docs/licence\\\\ link$"
git -C "$tree" reset -q --hard HEAD~1

# A folder whose name ends in a newline is written as the commit has it (the
# date refused after that, before the build).
mkdir "$tree/odd"$'\n'
echo "inside" >"$tree/odd"$'\n'"/file"
git -C "$tree" add -A
git -C "$tree" -c user.name=release -c user.email=release@localhost commit -q -m "an odd folder"
refused "a folder ending in a newline, then a date refused" "the archive's date \(-1 seconds" SOURCE_DATE_EPOCH=-1
[ "$(cat "$tree/build/dist/source/odd"$'\n'"/file" 2>&1)" = inside ] && echo "ok   the odd folder written" ||
  fail "the odd folder not written: $(ls -A "$tree/build/dist/source")"
git -C "$tree" reset -q --hard HEAD~1

# A file where the archive's folder goes.
touch "$tree/dist"
refused "a file named dist" "cannot make the folder $tree/dist for the archive: a file has its name$"
rm "$tree/dist"

for epoch in 315532799 4354819199 -1 12x 99999999999; do
  refused "SOURCE_DATE_EPOCH=$epoch" "the archive's date \($epoch seconds since 1970\) is not one a zip entry can hold" \
    SOURCE_DATE_EPOCH=$epoch
done

# The last time a zip entry holds, and three calls at once on one tree.
SOURCE_DATE_EPOCH=4354819198 bash "$tree/tools/dist.sh" >"$work/out" 2>"$work/err" || fail "the last date: $(tail -c 300 "$work/err")"
times=$(unzip -Z -T "$tree"/dist/*.zip | awk '/^-/ {print $7}' | sort -u)
[ "$times" = "21071231.235958" ] && echo "ok   the last date: $times" || fail "the last date: entries dated [$times]"
for k in 1 2 3; do
  (cd "$work" && "$tree/run" dist >"$work/parallel.$k" 2>"$work/parallel.$k.err"; echo $? >"$work/parallel.$k.status") &
done
wait
for k in 1 2 3; do
  [ "$(cat "$work/parallel.$k.status")" = 0 ] || fail "parallel call $k: exit $(cat "$work/parallel.$k.status"), $(tail -c 300 "$work/parallel.$k.err")"
done
sums=$(cat "$work"/parallel.[123] | sort -u)
[ "$(wc -l <<<"$sums")" = 1 ] && [ -n "$sums" ] && echo "ok   three calls at once: $sums" || fail "three calls at once gave [$sums]"

# The archive is the commit's files alone, whatever else the tree holds and
# whatever path reaches it.
sha() { cut -d' ' -f1 "$1"; }
built() {   # WHAT DIR: dist in DIR gives the archive of the commit, the SHA-256 of the calls above
  local code=0
  (cd "$2" && bash tools/dist.sh >"$work/out" 2>"$work/err") || code=$?
  if [ "$code" -ne 0 ] || [ "$(sha "$work/out")" != "${sums%% *}" ]; then
    fail "$1: exit $code, [$(cat "$work/out")], not ${sums%% *}; $(tail -c 300 "$work/err")"
  else
    echo "ok   $1: $(sha "$work/out")"
  fi
}
# A quoted include finds an untracked header beside its includer first.
mkdir -p "$tree/filelist/filelist"
echo '#error an untracked file in the build' >"$tree/filelist/filelist/path_rules.h"
built "an untracked filelist/filelist/path_rules.h" "$tree"
rm -r "$tree/filelist/filelist"
ln -s "$tree" "$work/link"
built "a clean checkout through a symbolic link" "$work/link"
rm -rf "$tree/dist"
echo "changed" >>"$work/link/LICENSE"
at="$work/link" refused "a change, through a symbolic link" "tracked files differ from the commit [0-9a-f]+: LICENSE; "
git -C "$tree" checkout -q HEAD -- .
git -C "$tree" update-index --assume-unchanged LICENSE
echo "changed" >>"$tree/LICENSE"
refused "a change git is told to assume away" "tracked files differ from the commit [0-9a-f]+: LICENSE; "
git -C "$tree" update-index --no-assume-unchanged LICENSE
git -C "$tree" checkout -q HEAD -- .
git -C "$tree" update-index --skip-worktree LICENSE
echo "changed" >>"$tree/LICENSE"
refused "a change git is told to skip" "tracked files differ from the commit [0-9a-f]+: LICENSE; "
git -C "$tree" update-index --no-skip-worktree LICENSE
git -C "$tree" checkout -q HEAD -- .
chmod +x "$tree/LICENSE"
refused "a mode change" "tracked files differ from the commit [0-9a-f]+: LICENSE; "
git -C "$tree" checkout -q HEAD -- .
chmod -x "$tree/LICENSE"
rm -rf "$tree/dist"

# A lock that cannot be made: 70, and a line naming it; nothing is built.
rm -rf "$tree/build" && touch "$tree/build"
for command in dist list test; do
  code=0
  "$tree/run" "$command" >"$work/out" 2>"$work/err" || code=$?
  if [ "$code" -ne 70 ] || [ "$(cat "$work/err")" != "./run $command: cannot make the lock $tree/build/.lock: $tree/build is not a folder" ]; then
    fail "./run $command with a file named build: exit $code, $(tail -c 300 "$work/err")"
  else
    echo "ok   ./run $command with a file named build: $(cat "$work/err")"
  fi
done
rm "$tree/build"

# A set-up that fails: 70, and a line.
echo 'exit 3' >"$tree/tools/setup.sh"
code=0
"$tree/run" dist >"$work/out" 2>"$work/err" || code=$?
if [ "$code" -ne 70 ] || [ "$(tail -n 1 "$work/err")" != "./run dist: setting up the machine failed (see above)" ]; then
  fail "./run dist with a set-up that fails: exit $code, $(tail -c 300 "$work/err")"
else
  echo "ok   ./run dist with a set-up that fails: $(tail -n 1 "$work/err")"
fi
git -C "$tree" checkout -q HEAD -- tools/setup.sh

# Outside git: dated from the latest release's day.
rm -rf "$tree/.git" "$tree/dist"
cp "$tree/CHANGELOG.md" "$work/changelog"
awk '!done && /^## \[[0-9]/ { sub(/ - [0-9-]+$/, " - 2027-02-30"); done = 1 } { print }' "$work/changelog" >"$tree/CHANGELOG.md"
refused "outside git, a release date that is no day" "CHANGELOG.md: the latest release's date is no day: ## \[[0-9.]+\] - 2027-02-30$"
cp "$work/changelog" "$tree/CHANGELOG.md"
read -r _ day < <(bash "$tree/tools/changelog-release.sh" "$tree/CHANGELOG.md")
bash "$tree/tools/dist.sh" >"$work/out" 2>"$work/err" || fail "outside git: $(tail -c 300 "$work/err")"
times=$(unzip -Z -T "$tree"/dist/*.zip | awk '/^-/ {print $7}' | sort -u)
[ "$times" = "${day//-/}.000000" ] && echo "ok   outside git: dated $times" || fail "outside git: entries dated [$times], the release $day"
exit $status
