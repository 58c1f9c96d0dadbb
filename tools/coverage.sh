#!/usr/bin/env bash
# Line and branch coverage of host/, filelist/ and plugin/ over the whole test suite.
# Both plugin DLLs (the product and the checking build) are instrumented; their
# counts are merged per source line, since they are built from the same sources.
# Extra arguments go to ctest (e.g. -R Campaign).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
root=$flz_root
build="$root/build/coverage"
export WINEPREFIX="${WINEPREFIX:-$flz_wineprefix}"

if [ ! -f "$build/build.ninja" ]; then
  flz_configure "$build" -DFLZ_COVERAGE=ON >&2
fi
cmake --build "$build" >&2
# Sources gone or moved since an earlier build leave their objects' notes
# behind, which gcovr would merge with the new ones: only this build's notes.
ninja -C "$build" -t cleandead >/dev/null
find "$build" -name '*.gcno' | while IFS= read -r notes; do
  [ -e "${notes%.gcno}.obj" ] || rm -f "$notes"
done

# A DLL adds its counts to the .gcda files when it unloads; start from none.
find "$build" -name '*.gcda' -delete
# One test at a time, so that no two processes merge into the same file at once;
# one Wine server for them all (the build may have outlasted setup's).
"$root/tools/wine-server"
status=0
(cd "$build" && ctest -j1 --output-on-failure "$@" >&2) || status=$?

# gcovr merges the counts of both DLLs per source line, once; the text tables
# are drawn from what it kept.
report="$build/report"
rm -rf "$report" && mkdir -p "$report"
summary=$(gcovr --root "$root" --filter "$root/host/" --filter "$root/filelist/" --filter "$root/plugin/" \
            --gcov-executable i686-w64-mingw32-gcov --exclude-throw-branches \
            --json "$report/coverage.json" --html-details "$report/index.html" --print-summary "$build")
gcovr --root "$root" --add-tracefile "$report/coverage.json" --txt
gcovr --root "$root" --add-tracefile "$report/coverage.json" --branches --txt
echo "annotated report: $report/index.html"
percent() { sed -n "s/^$1: \([0-9.]*\)%.*/\1/p" <<<"$summary"; }
echo "coverage: lines $(percent lines)%, branches $(percent branches)%"
exit "$status"
