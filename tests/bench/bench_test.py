#!/usr/bin/env python3
"""flz-bench in a small run: its progress, its summary and the figures it writes.

usage: bench_test.py WINE_RUN FLZ_BENCH DLL
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

WINE_RUN, FLZ_BENCH, DLL = sys.argv[1:4]
tempfile.tempdir = os.environ.get("FLZ_TEST_TEMP") or None
SVG = "{http://www.w3.org/2000/svg}"
PROGRESS = re.compile(r"flz-bench: (.+): (\d+) of (\d+) (\w+) \((\d+)%\)")
# The readings the picture shows, each under its key in a size's figures.
SERIES = {"construction": "microsecondsPerEntry.construct", "raw find pass": "microsecondsPerEntry.raw",
          "raw handle pass": "microsecondsPerEntry.rawHandle", "peer (directory_iterator)": "microsecondsPerEntry.peer",
          "a list": "memory.growthPerEntry", "a list, Greek names": "memory.greekGrowthPerEntry"}


class Bench(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="flz-bench-")
        self.addCleanup(scratch.cleanup)
        self.work, self.out = os.path.join(scratch.name, "work"), os.path.join(scratch.name, "out")

    def check(self, condition, what):
        with self.subTest(what):
            self.assertTrue(condition, what)

    def bench(self, *args):
        return [WINE_RUN, FLZ_BENCH, "--plugin", DLL, "--work", self.work, "--out", self.out, "--commit", "c0ffee",
                "--sizes", "1000,5000", *args]

    def test_small_run(self):
        run = subprocess.run(self.bench("--rounds", "1"), capture_output=True, timeout=500)
        out, err = run.stdout.decode("utf-8"), run.stderr.decode("utf-8")
        self.check(run.returncode == 0, f"exit {run.returncode}: {err[-500:]}")

        # Not a terminal: one line per step, each with how many of how many and its percentage.
        lines = err.splitlines()
        said = [PROGRESS.fullmatch(line) for line in lines]
        self.check(lines and all(said), f"every stderr line a progress line: {lines}")
        said = [m for m in said if m]
        self.check(all(int(m[5]) == int(m[2]) * 100 // int(m[3]) for m in said), f"the percentages: {lines}")
        steps = [(m[1], int(m[2]), int(m[3])) for m in said]
        for n in (1000, 5000):
            for folder in (f"entries-{n}", f"entries-greek-{n}"):
                self.check((f"making {folder}", n, n) in steps, f"{folder} made, in one line: {steps}")
            timed = [(done, total) for what, done, total in steps if what == f"timing {n} entries"]
            self.check(timed == [(k, 5) for k in range(1, 6)], f"{n} entries: a line per step: {timed}")

        # Both files, and where they are.
        json_path, svg_path = os.path.join(self.out, "bench.json"), os.path.join(self.out, "bench.svg")
        self.check(f"figures: {json_path}\n" in out and f"picture: {svg_path}\n" in out, f"the paths: {out[-300:]}")
        with open(json_path, encoding="utf-8") as f:
            figures = json.load(f)
        sizes = figures["sizes"]
        self.check([s["entries"] for s in sizes] == [1000, 5000] and all(s["rounds"] == 1 for s in sizes),
                   f"the sizes: {[(s['entries'], s['rounds']) for s in sizes]}")

        # The summary: the fixed costs, then each size's targets and its bench line, from the same figures.
        fixed = figures["fixedCosts"]
        self.check(re.search(r"\nFixed costs \(empty folder\): raw find pass %.1f us, construction %.1f us; the %d host "
                             r"calls of a construction, replayed in a batch, %.2f us; one emulated method call %.2f us\.\n"
                             % (fixed["rawEmptyMicroseconds"], fixed["constructEmptyMicroseconds"], fixed["hostCalls"],
                                fixed["hostCallsMicroseconds"], fixed["emptyCallMicroseconds"]), out),
                   f"the fixed costs, as in the JSON {fixed}: {out[-1500:]}")
        for s in sizes:
            r, m = s["ratios"], s["memory"]
            line = (f"bench {s['entries']}: construct/raw {r['constructRaw']:.2f}, construct/handle "
                    f"{r['constructHandle']:.2f}, peer/construct {r['peerConstruct']:.2f}, sort/std::sort "
                    f"{r['sortStdSort']:.2f}, bytes/entry {m['growthPerEntry']:.0f}, Greek names {m['greekGrowthPerEntry']:.0f}")
            self.check(f"\n{line}\n" in out, f"the line [{line}] in {out[-800:]}")
            self.check(re.search(rf"\ntargets at {s['entries']} entries: construct/raw <= 0.85 (met|MISSED), "
                                 r"construct/handle <= 1.15 (met|MISSED), sort/std::sort <= 0.75 (met|MISSED), "
                                 r"bytes/entry <= 75 (met|MISSED)\n", out), f"{s['entries']}: its targets")

        # The picture: XML, titled with the machine and the commit, one labelled series per
        # reading, whose points are the JSON's figures.
        root = ElementTree.parse(svg_path).getroot()
        title = root.find(SVG + "title").text
        self.check("c0ffee" in title and figures["machine"] in title and figures["machine"],
                   f"the title {title!r}, the machine {figures['machine']!r}")
        series = {g.get("data-key"): g for g in root.iter(SVG + "g") if g.get("class") == "series"}
        labels = {g.find(SVG + "text").text: key for key, g in series.items()}
        self.check(labels == SERIES, f"the series: {labels}")
        for key, g in series.items():
            group, name = key.split(".")
            want = [(s["entries"], s[group][name]) for s in sizes if s[group][name]]
            got = [(int(c.get("data-entries")), float(c.get("data-value"))) for c in g.iter(SVG + "circle")]
            self.check(got == want and len(got) == 2, f"{key}: points {got}, the JSON's {want}")
            xs = [float(c.get("cx")) for c in g.iter(SVG + "circle")]
            self.check(xs == sorted(xs), f"{key}: by size, left to right: {xs}")

    def test_terminal(self):
        """On a terminal at most a line a second, where a log gets one per step."""
        subprocess.run(self.bench("--rounds", "1"), capture_output=True, timeout=500)  # the folders, made
        start = time.monotonic()
        command = " ".join("'" + a + "'" for a in self.bench("--rounds", "3")) + " >/dev/null"
        run = subprocess.run(["script", "-qec", command, "/dev/null"], capture_output=True, timeout=500)
        elapsed = time.monotonic() - start
        shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", run.stdout).decode("utf-8", errors="replace")
        count = shown.count("%)")
        self.check(run.returncode == 0 and 1 <= count <= math.ceil(elapsed) + 1,
                   f"{count} lines in {elapsed:.1f} s (a log would have 4 + 2 * 7 + 1): {shown[-500:]!r}")


if __name__ == "__main__":
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(Bench))
    sys.exit(0 if result.wasSuccessful() else 1)
