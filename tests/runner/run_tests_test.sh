#!/usr/bin/env bash
# run_tests_test.sh CASE SOURCE_ROOT: tools/run-tests.sh, the runner behind
# ./run test, on planted suites of a few shell tests, with a Wine prefix of
# the test's own (the runner only looks into its temporary folder).
#   leftovers     a test's scratch left in the run's folders or under the
#                 run's mark in Wine's fails the run, named, and is removed;
#                 strangers' entries there (names with newlines that name
#                 files of the current folder, another run's) are kept and fail
#                 nothing; the status is the tests' own.
#   side_by_side  two runs started together, each with its scratch in Wine's
#                 temporary folder while the other ends: both pass.
set -uo pipefail
case=$1 source_root=$2
runner="$source_root/tools/run-tests.sh"
work=$(mktemp -d "${FLZ_TEST_TEMP:-${TMPDIR:-/tmp}}/runner.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
export WINEPREFIX="$work/prefix" TMPDIR="$work/tmp"
wine_temp="$WINEPREFIX/drive_c/users/me/Temp"
mkdir -p "$wine_temp" "$TMPDIR"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

suite() {   # DIR NAME SCRIPT [NAME SCRIPT]...: a suite of shell tests, run in DIR
  local dir=$1
  shift
  mkdir -p "$dir"
  : >"$dir/CTestTestfile.cmake"
  while [ $# -gt 0 ]; do
    { printf 'wine_temp=%q work=%q\n' "$wine_temp" "$work"; echo "nl=\$'\\n'"; echo "$2"; } >"$dir/$1.sh"
    printf 'add_test(%s "bash" "%s.sh")\n' "$1" "$1" >>"$dir/CTestTestfile.cmake"
    shift 2
  done
}

runs() {   # WHAT WANT DIR: the runner on the suite in DIR, from $work/here, exits WANT
  local code=0
  (cd "$work/here" && bash "$runner" "$3") >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq "$2" ] && return 0
  fail "$1: exit $code, not $2; $(tail -c 600 "$work/err")"
  return 1
}

# A wait for a file another test makes, at most a minute.
waits='until_made() { for _ in $(seq 1200); do [ -e "$1" ] && return 0; sleep 0.05; done; return 1; }'

case $case in
leftovers)
  mkdir -p "$work/here/docs"
  echo "the changelog" >"$work/here/CHANGELOG.md"
  echo "a document" >"$work/here/docs/page.md"
  touch "$wine_temp/a stranger's, from before"
  # Each path it makes, NUL-separated, in $work/made.
  suite "$work/leaving" passes 'exit 0' leaves '
    made() { printf "%s\0" "$@" >>"$work/made"; }
    touch "$FLZ_TEST_TEMP/left${nl}behind" && made "$FLZ_TEST_TEMP/left${nl}behind"
    if [ -n "$FLZ_TEST_SHM" ]; then mkdir "$FLZ_TEST_SHM/in shared memory" && made "$FLZ_TEST_SHM/in shared memory"; fi
    mkdir "$wine_temp/${FLZ_TEST_MARK}1-1" && touch "$wine_temp/${FLZ_TEST_MARK}1-1/inside" &&
      made "$wine_temp/${FLZ_TEST_MARK}1-1"
    touch "$wine_temp/${FLZ_TEST_MARK}2-1${nl}docs" && made "$wine_temp/${FLZ_TEST_MARK}2-1${nl}docs"'
  before=$failures
  if runs "a test that leaves its scratch" 1 "$work/leaving"; then
    mapfile -d '' made <"$work/made"
    want=$(printf "./run test: the tests left behind %d folder(s) or file(s) in the temporary folders (now removed):\n" ${#made[@]}
           printf '  %q\n' "${made[@]}" | LC_ALL=C sort)
    got=$(head -n 1 "$work/err"; tail -n +2 "$work/err" | LC_ALL=C sort)
    [ "$got" = "$want" ] || fail "a test that leaves its scratch: said [$got], not [$want]"
    for path in "${made[@]}"; do
      if [ -e "$path" ] || [ -L "$path" ]; then fail "not removed: $(printf '%q' "$path")"; fi
    done
    [ "$failures" -ne "$before" ] || ok "a test that leaves its scratch: exit 1, each of the ${#made[@]} named and removed"
  fi

  # Strangers' entries made while the tests run: kept, named nowhere, and the
  # current folder as it was; the status is that of the tests.
  stranger='
    touch "$wine_temp/x${nl}CHANGELOG.md" "$wine_temp/stranger.txt"
    mkdir "$wine_temp/y${nl}docs" "$wine_temp/flz-run1-other-1-1"'
  for outcome in passing failing; do
    want=0 last='exit 0'
    [ $outcome = passing ] || { want=8; last='exit 1'; }
    suite "$work/$outcome" stranger "$stranger" last "$last"
    before=$failures
    runs "strangers, tests $outcome" $want "$work/$outcome"
    ! grep -q "left behind" "$work/err" || fail "strangers, tests $outcome: blamed on the tests: $(cat "$work/err")"
    [ "$(cat "$work/here/CHANGELOG.md" "$work/here/docs/page.md" 2>&1)" = "the changelog"$'\n'"a document" ] ||
      fail "strangers, tests $outcome: the current folder changed: $(ls -A "$work/here" "$work/here/docs")"
    [ "$(find "$wine_temp" -mindepth 1 -maxdepth 1 -printf .)" = ..... ] ||
      fail "strangers, tests $outcome: not all kept: $(find "$wine_temp" -mindepth 1 -maxdepth 1 -printf '[%f] ')"
    [ "$failures" -ne "$before" ] || ok "strangers, tests $outcome: exit $want, the current folder and the 5 entries kept"
    find "$wine_temp" -mindepth 1 -maxdepth 1 ! -name "a stranger's, from before" -exec rm -rf -- {} +
  done
  ;;

side_by_side)
  mkdir -p "$work/here"
  suite "$work/a" a "$waits"'
    mkdir "$wine_temp/${FLZ_TEST_MARK}a" && touch "$work/a started"
    until_made "$work/b made"; code=$?
    rmdir "$wine_temp/${FLZ_TEST_MARK}a"
    exit $code'
  suite "$work/b" b "$waits"'
    until_made "$work/a started" || exit 1
    mkdir "$wine_temp/${FLZ_TEST_MARK}b" && touch "$work/b made"
    until_made "$work/a done" || exit 1
    [ -d "$wine_temp/${FLZ_TEST_MARK}b" ] || { echo "the scratch of b is gone"; exit 1; }
    rmdir "$wine_temp/${FLZ_TEST_MARK}b"'
  (cd "$work/here" && bash "$runner" "$work/a" >"$work/a.out" 2>&1; echo $? >"$work/a.status") &
  (cd "$work/here" && bash "$runner" "$work/b" >"$work/b.out" 2>&1; echo $? >"$work/b.status") &
  b=$!
  for _ in $(seq 1200); do [ -e "$work/a.status" ] && break; sleep 0.05; done
  touch "$work/a done"
  wait "$b"
  for run in a b; do
    if [ "$(cat "$work/$run.status" 2>/dev/null)" = 0 ]; then
      ok "run $run beside the other: exit 0"
    else
      fail "run $run beside the other: exit $(cat "$work/$run.status" 2>/dev/null); $(tail -c 600 "$work/$run.out")"
    fi
  done
  wait
  ;;

*)
  echo "usage: run_tests_test.sh leftovers|side_by_side SOURCE_ROOT" >&2
  exit 64
  ;;
esac
[ "$failures" -eq 0 ]
