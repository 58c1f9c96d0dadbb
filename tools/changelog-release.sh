#!/usr/bin/env bash
# changelog-release.sh CHANGELOG: prints the latest release's version and date,
# from its first "## [X.Y.Z] - YYYY-MM-DD" heading ("Unreleased" is not a release),
# a day of the calendar. Exit 1 when there is none.
set -euo pipefail
line=$(grep -m1 -E '^## \[[0-9]' "$1") || { echo "no release in $1" >&2; exit 1; }
if [[ $line =~ ^##\ \[([0-9]+\.[0-9]+\.[0-9]+)\]\ -\ ([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]]; then
  day=${BASH_REMATCH[2]}
  if [ "$(date -u -d "$day" +%F 2>/dev/null)" != "$day" ]; then
    echo "$1: the latest release's date is no day: $line" >&2
    exit 1
  fi
  echo "${BASH_REMATCH[1]} $day"
else
  echo "$1: a release heading not of the form \"## [X.Y.Z] - YYYY-MM-DD\": $line" >&2
  exit 1
fi
