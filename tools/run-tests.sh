#!/usr/bin/env bash
# run-tests.sh BUILD_DIR... [-- CTEST_ARGS...]: runs each build's suite, as
# ./run test does, and fails the run for what its tests leave behind.
#
# The tests' scratch goes to temporary folders of this run's own
# (FLZ_TEST_TEMP; FLZ_TEST_SHM in the shared-memory folder), removed however
# the run ends, and to Wine's temporary folder, under names that begin with
# FLZ_TEST_MARK, a mark of this run's own. Whatever the tests leave in the
# run's own folders, and whatever carries the mark in Wine's, fails the run,
# named, and is removed; nothing else there is touched, since other programs
# (another run among them) use that folder too. The status is the tests' own
# where they failed, else 1 for what they left.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
: "${WINEPREFIX:=$flz_wineprefix}"

builds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  builds+=("$1")
  shift
done
[ $# -eq 0 ] || shift

# A folder made here, by its absolute physical path.
made() {   # PARENT
  local folder
  folder=$(mktemp -d "$1/flz-test.XXXXXX") && (cd "$folder" && pwd -P)
}
test_temp="" test_shm=""
trap 'rm -rf -- ${test_temp:+"$test_temp"} ${test_shm:+"$test_shm"}' EXIT
test_temp=$(made "${TMPDIR:-/tmp}") ||
  { echo "./run test: cannot make a temporary folder in ${TMPDIR:-/tmp}" >&2; exit 70; }
if [ -d /dev/shm ] && ! test_shm=$(made /dev/shm); then
  echo "./run test: cannot make a folder in /dev/shm" >&2
  exit 70
fi
# Unique among the runs alive (the process) and those before (the folder's).
mark="flz-run$$-${test_temp##*.}-"

status=0
for dir in "${builds[@]}"; do
  (cd "$dir" && FLZ_TEST_TEMP=$test_temp FLZ_TEST_SHM=$test_shm FLZ_TEST_MARK=$mark \
     ctest --output-on-failure -j "$(nproc)" "$@") ||
    { status=$?; break; }
done

# What is left, each an absolute path right inside a folder watched.
left=()
for folder in "$test_temp" ${test_shm:+"$test_shm"}; do
  while IFS= read -r -d '' path; do left+=("$path"); done < <(find "$folder" -mindepth 1 -maxdepth 1 -print0)
done
for temp in "$WINEPREFIX"/drive_c/users/*/Temp; do
  case $temp in /*) ;; *) continue ;; esac
  for path in "$temp/$mark"*; do
    if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
  done
done
if [ ${#left[@]} -gt 0 ]; then
  echo "./run test: the tests left behind ${#left[@]} folder(s) or file(s) in the temporary folders (now removed):" >&2
  for path in "${left[@]}"; do
    printf '  %q\n' "$path" >&2
    rm -rf -- "$path"
  done
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
