#!/usr/bin/env bash
# check_changelog_version.sh CHANGELOG VERSION: the latest release it names is VERSION.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
read -r top date < <(bash "$here/../../tools/changelog-release.sh" "$1") || exit 1
if [ "$top" != "$2" ]; then
  echo "FAIL $1: the latest release is $top ($date), the build's version $2"
  exit 1
fi
echo "ok   $1: $top ($date)"
