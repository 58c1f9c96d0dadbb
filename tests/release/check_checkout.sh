#!/usr/bin/env bash
# check_checkout.sh WORK: what the release checks build from. A checkout's
# copy holds the files git tracks, with their changes, staged or not, names
# of any character; no file git does not track (an untracked header, a log
# growing while it is copied), and none removed since.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checkout.sh"
work=$(mktemp -d "$1.XXXXXX") || exit 1
trap 'kill "$writer" 2>/dev/null; rm -rf -- "$work"' EXIT
source_tree="$work/source" copy="$work/copy"
nl=$'\n'
mkdir -p "$source_tree/odd${nl}folder"
git -C "$source_tree" init -q
echo "committed" >"$source_tree/changed.txt"
echo "committed" >"$source_tree/removed.txt"
echo "committed" >"$source_tree/odd${nl}folder/name${nl}"
git -C "$source_tree" add -A
git -C "$source_tree" -c user.name=t -c user.email=t@localhost commit -q -m start
echo "changed" >"$source_tree/changed.txt"
rm "$source_tree/removed.txt"
echo "staged" >"$source_tree/staged.txt"
git -C "$source_tree" add staged.txt
echo '#error untracked' >"$source_tree/untracked.h"
(while :; do echo "a line of the log" >>"$source_tree/test.log"; done) &
writer=$!
code=0
checkout "$source_tree" "$copy" "2026-11-05 14:30:00 +0000" >"$work/out" 2>&1 || code=$?
kill "$writer"
files=$(git -C "$copy" ls-files -z | tr '\0' '|')
want="changed.txt|odd${nl}folder/name${nl}|staged.txt|"
if [ "$code" -ne 0 ] || [ "$files" != "$want" ] || [ "$(cat "$copy/changed.txt")" != changed ] ||
   [ -e "$copy/test.log" ] || [ -e "$copy/untracked.h" ]; then
  echo "FAIL exit $code, the copy holds [$files] (not [$want]): $(ls -A "$copy"); $(tail -c 300 "$work/out")"
  exit 1
fi
echo "ok   the tracked files with their changes, nothing else: [${files//$nl/\\n}]"
