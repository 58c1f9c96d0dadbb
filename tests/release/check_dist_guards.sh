#!/usr/bin/env bash
# check_dist_guards.sh SOURCE WORK: in a checkout of SOURCE's working tree,
# ./run dist refuses a tree that differs from its commit, a changelog whose
# latest release is another version and a date no zip entry can hold, each
# with exit 70 and a line; takes the last date there is;
# calls started together all give the same archive; and a tree outside git
# still builds, dated from the latest release.
set -uo pipefail
source_tree=$1 work=$2
source "$(dirname "${BASH_SOURCE[0]}")/checkout.sh"
rm -rf "$work"
tree="$work/src"
checkout "$source_tree" "$tree" "2026-11-05 14:30:00 +0000"
unset SOURCE_DATE_EPOCH
status=0
fail() { echo "FAIL $*"; status=1; }

refused() {   # WHAT PATTERN [VAR=VALUE...]: dist exits 70 with a line matching PATTERN, and writes nothing
  local what=$1 pattern=$2
  shift 2
  local code=0
  env "$@" bash "$tree/tools/dist.sh" >"$work/out" 2>"$work/err" || code=$?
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

# Outside git: dated from the latest release's day.
rm -rf "$tree/.git" "$tree/dist"
read -r _ day < <(bash "$tree/tools/changelog-release.sh" "$tree/CHANGELOG.md")
bash "$tree/tools/dist.sh" >"$work/out" 2>"$work/err" || fail "outside git: $(tail -c 300 "$work/err")"
times=$(unzip -Z -T "$tree"/dist/*.zip | awk '/^-/ {print $7}' | sort -u)
[ "$times" = "${day//-/}.000000" ] && echo "ok   outside git: dated $times" || fail "outside git: entries dated [$times], the release $day"
exit $status
