#!/usr/bin/env bash
# cppcheck over the plugin's own code; any finding fails the run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ \
  --enable=warning,style,performance,portability --inline-suppr \
  --suppress=missingIncludeSystem --suppress=unusedFunction \
  -D_WIN32 -D__cdecl= -DWINAPI= -I . \
  host filelist platform plugin
echo "static analysis: clean"
