#!/usr/bin/env bash
# Line and branch coverage of host/ and filelist/ over the whole test suite.
# Both plugin DLLs (the product and the checking build) are instrumented; their
# counts are merged per source line, since they are built from the same sources.
# Extra arguments go to ctest (e.g. -R Campaign).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/coverage"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" -DFLZ_COVERAGE=ON >&2
fi
cmake --build "$build" >&2

# A DLL adds its counts to the .gcda files when it unloads; start from none.
find "$build" -name '*.gcda' -delete
# One test at a time, so that no two processes merge into the same file at once.
# Wine's server would otherwise start with each test process and ctest would
# wait seconds for it and its services to end. Once the server of earlier runs
# is gone, one that stays 10 s after its last client spans the gaps between
# tests and leaves by itself; its services start here, outside any test.
timeout 60 wineserver -w >/dev/null 2>&1 || true
wineserver -p10 >/dev/null 2>&1 || true
"$root/tools/wine-run" cmd /c exit >/dev/null 2>&1 || true
status=0
(cd "$build" && ctest -j1 --output-on-failure "$@" >&2) || status=$?

python3 - "$root" "$build" <<'EOF'
import json, os, subprocess, sys, collections

root, build = sys.argv[1], sys.argv[2]
parts = [os.path.join(root, d) + os.sep for d in ("host", "filelist")]

gcdas = collections.defaultdict(list)  # object directory -> its .gcda files
for dirpath, _, names in os.walk(build):
    for n in names:
        if n.endswith(".gcda"):
            gcdas[dirpath].append(os.path.join(dirpath, n))
if not gcdas:
    sys.exit("coverage: no .gcda files were written")

lines = collections.defaultdict(int)     # (file, line) -> count
branches = collections.defaultdict(int)  # (file, line, function, index) -> count
for objdir, files in sorted(gcdas.items()):
    out = subprocess.run(["i686-w64-mingw32-gcov", "--json-format", "--stdout", "--branch-probabilities",
                          "--object-directory", objdir] + sorted(files),
                         cwd=objdir, check=True, capture_output=True, text=True).stdout
    for doc in out.splitlines():
        if not doc.strip():
            continue
        for f in json.loads(doc)["files"]:
            path = os.path.normpath(f["file"] if os.path.isabs(f["file"]) else os.path.join(objdir, f["file"]))
            if not any(path.startswith(p) for p in parts):
                continue
            rel = os.path.relpath(path, root)
            for ln in f["lines"]:
                key = (rel, ln["line_number"])
                lines[key] += ln["count"]
                real = [b for b in ln.get("branches", []) if not b.get("throw")]
                for i, b in enumerate(real):
                    branches[key + (ln.get("function_name", ""), i)] += b["count"]

def pct(hit, total):
    return 100.0 * hit / total if total else 100.0

missed_lines = sorted(k for k, c in lines.items() if c == 0)
missed_branches = sorted(k for k, c in branches.items() if c == 0)
for rel, line in missed_lines:
    print(f"line not run: {rel}:{line}")
per_line = collections.defaultdict(int)
for rel, line, _, _ in missed_branches:
    per_line[(rel, line)] += 1
for (rel, line), n in sorted(per_line.items()):
    print(f"branch not taken: {rel}:{line} ({n} of its branches)")
hit_lines = len(lines) - len(missed_lines)
hit_branches = len(branches) - len(missed_branches)
print(f"lines {hit_lines}/{len(lines)}, branches {hit_branches}/{len(branches)}")
print(f"coverage: lines {pct(hit_lines, len(lines)):.1f}%, branches {pct(hit_branches, len(branches)):.1f}%")
EOF
exit "$status"
