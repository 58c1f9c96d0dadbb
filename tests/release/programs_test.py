#!/usr/bin/env python3
"""flz-list.exe and flz-check.exe from the release archive, run under Wine as a user runs them.

usage: programs_test.py CASE UNPACKED WINE_RUN HOST_RUN FLZ_LIST DLL FAULTY_DLL
UNPACKED is the unpacked archive; FLZ_LIST and DLL are the build's, which ./run list runs.
"""
import json
import os
import pwd
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

CASE = sys.argv[1]
UNPACKED, WINE_RUN, HOST_RUN, FLZ_LIST, DLL, FAULTY_DLL = map(os.path.abspath, sys.argv[2:8])
# ./run test gives each run temporary folders of its own, and looks in them at the end.
tempfile.tempdir = os.environ.get("FLZ_TEST_TEMP") or None
SHARED_MEMORY = os.environ.get("FLZ_TEST_SHM") or "/dev/shm"
PREFIX = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(os.path.abspath(HOST_RUN)), "..", "build",
                                                      "wineprefix")
FIVE_GIB = 5 * 2**30
WINE_LIBRARY = "/usr/lib/i386-linux-gnu/wine"  # Wine's own programs and DLLs, as Debian installs them

# The keys of each kind of line flz-check --json prints, as the class reference lists them.
ROW_KEYS = ["format", "kind", "case", "path", "field", "plugin", "system", "detail"]
KEYS = {
    "system": ["format", "kind", "program", "programVersion", "mode", "folder", "windows", "wine", "ansiCodePage",
               "oemCodePage", "fileApisAnsi", "volume", "volumeName", "fileSystem", "volumeSerial", "maxNameLength",
               "volumeFlags", "volumeFlagNames", "volumeError", "plugin", "pluginVersion", "pluginSha256"],
    "difference": ROW_KEYS, "changed": ROW_KEYS, "skipped": ROW_KEYS,
    "case": ["format", "kind", "case", "result", "detail"],
    "summary": ["format", "kind", "entries", "folders", "differences", "changed", "skipped", "skippedReasons",
                "cases", "casesPassed", "casesFailed", "casesSkipped", "status"],
}


def user_env(**extra):
    """The environment of a user's console: no name given by ./run."""
    env = {k: v for k, v in os.environ.items() if k not in ("FLZ_COMMAND", "FLZ_STATUS_FILE", "FLZ_CURRENT_FOLDER")}
    env.update(extra)
    return env


def released(program, *args, cwd=None, env=None, timeout=600):
    """A program of the unpacked archive, under Wine, with no --plugin of ours."""
    return subprocess.run([WINE_RUN, os.path.join(UNPACKED, program), *args], capture_output=True, cwd=cwd,
                          env=env or user_env(), timeout=timeout)


def run_list(*args):
    """./run list: the build's flz-list and DLL, through the wrapper ./run uses."""
    return subprocess.run([HOST_RUN, FLZ_LIST, "--plugin", DLL, *args], capture_output=True, timeout=600)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def unix_path(path):
    """Where a Windows path of Wine's prefix or of its Z: drive is on this machine."""
    if path[:2].upper() == "Z:":
        return path[2:].replace("\\", "/")
    if path[:2].upper() == "C:":
        return os.path.join(PREFIX, "drive_c", path[3:].replace("\\", "/"))
    raise ValueError(path)


def lines_of(run):
    return [json.loads(line) for line in run.stdout.decode("utf-8").split("\n")[:-1]]


def wine_noise(stderr):
    """stderr without Wine's own notes (it cannot read a label of the Z: drive)."""
    return b"".join(line for line in stderr.splitlines(True) if not line.startswith(b"wine: "))


def make_fixture(root):
    """Names beyond code page 1252, a hidden name, nesting and a 5 GiB sparse file."""
    for name in ("sub", os.path.join("sub", "deeper"), "sp ace", "per%cent%", "😀 smile", "x^y"):
        os.makedirs(os.path.join(root, name))
    for name, size in (("plain.txt", 1234), (".hidden", 3), ("日本語.txt", 5), (os.path.join("sub", "in.txt"), 2),
                       (os.path.join("sub", "deeper", "leaf"), 1), (os.path.join("sp ace", "inside"), 4)):
        with open(os.path.join(root, name), "wb") as f:
            f.write(b"x" * size)
    subprocess.run(["truncate", "-s", str(FIVE_GIB), os.path.join(root, "big.bin")], check=True)


class Programs(unittest.TestCase):
    """One case per run, on a fixture of its own; every check is reported."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="flz-release-")
        self.addCleanup(scratch.cleanup)
        self.root = os.path.join(scratch.name, "folder")
        os.mkdir(self.root)
        make_fixture(self.root)

    def check(self, condition, what):
        with self.subTest(what):
            self.assertTrue(condition, what)

    def test_list(self):
        """flz-list.exe prints what ./run list prints, loading the DLL beside it, names itself as
        it was run, and takes every argument exactly as it was written."""
        for args in (("--json",), ("--json", "--recursive"), ("--json", "--sort", "modification"), ()):
            user, dev = released("flz-list.exe", *args, self.root), run_list(*args, self.root)
            self.check(user.returncode == 0 and user.stdout == dev.stdout and dev.stdout,
                       f"{args}: exit {user.returncode}, {user.stderr[-300:]}")

        missing = os.path.join(self.root, "no such folder")
        run = released("flz-list.exe", missing)
        self.check(run.returncode == 1 and run.stderr.decode() == f"flz-list: the list of '{windows_path(missing)}' is "
                   "not OK: no such folder, not a folder, or it cannot be read\n", f"a missing folder: {run.stderr}")
        run = released("flz-list.exe", "-h")
        self.check(run.returncode == 0 and b"Usage: flz-list [OPTIONS] [FOLDER]" in run.stdout, "-h names flz-list")

        # Names with spaces, a percent sign, a caret, a surrogate pair; and patterns, which stay
        # patterns: nothing expands them into the names they match.
        for name, ok in (("sp ace", True), ("per%cent%", True), ("😀 smile", True), ("x^y", True), ("*", False),
                         ("*.txt", False), ("[a-z]*", False), ("?", False)):
            run = released("flz-list.exe", "--json", name, cwd=self.root)
            header = lines_of(run)[0] if run.stdout else {}
            want = windows_path(os.path.join(self.root, name))
            self.check(run.returncode == (0 if ok else 1) and header.get("folder") == want and header.get("ok") == ok,
                       f"[{name}]: exit {run.returncode}, {header}, not {want}")

        # Without the DLL beside it, and without --plugin, it says which DLL it looked for.
        alone = os.path.join(os.path.dirname(self.root), "alone")
        os.mkdir(alone)
        shutil.copy(os.path.join(UNPACKED, "flz-list.exe"), alone)
        run = subprocess.run([WINE_RUN, os.path.join(alone, "flz-list.exe"), self.root], capture_output=True,
                             env=user_env(), timeout=120)
        self.check(run.returncode == 2 and run.stderr.startswith(
            f"flz-list: cannot load '{windows_path(alone)}\\FileListZEK.dll'".encode()), f"no DLL: {run.stderr}")

    def scratch_run(self, *folder, table=False):
        """flz-check --scratch: every case passed or skipped with the system's reason, and
        nothing of the scratch folder left; answers the case rows."""
        run = released("flz-check.exe", *([] if table else ["--json"]), "--scratch", *folder)
        what = f"--scratch {folder}"
        self.check(run.returncode == 0 and not wine_noise(run.stderr), f"{what}: exit {run.returncode}, {run.stderr[-500:]}")
        if table:
            rows = run.stdout.decode("utf-8").splitlines()
            cases = [r for r in rows if re.match(r"(pass|fail|skipped) +[a-z0-9-]+ +\S", r)]
            self.check(all(not r.startswith("fail") for r in cases), f"{what}: failed cases")
            self.check(re.search(rf"^cases: {len(cases)} run, \d+ passed, 0 failed, \d+ skipped$", run.stdout.decode(),
                                 re.M), f"{what}: the cases' summary")
            cases = [r for r in rows if r in cases or r.startswith("    ")]  # with the rows below them
            self.check(re.search(r"^  1 skipped: the system cannot list it either: ", run.stdout.decode(), re.M),
                       f"{what}: a line for each reason of a skip")
            scratch = shlex.split(re.search(r"^flz-check [\d.]+, scratch cases in (.*)$", rows[0])[1])[0]
            self.check(not os.path.exists(unix_path(scratch)), f"{what}: {scratch} is removed")
            return cases
        lines = lines_of(run)
        for line in lines:
            self.check(line["format"] == 1 and list(line) == KEYS.get(line["kind"]), f"{what}: keys of {line}")
        system, summary = lines[0], lines[-1]
        cases = [line for line in lines if line["kind"] == "case"]
        self.check(system["kind"] == "system" and system["mode"] == "scratch" and summary["kind"] == "summary",
                   f"{what}: the system first, the summary last")
        self.check(len(cases) >= 30 and summary["cases"] == len(cases) and summary["status"] == 0,
                   f"{what}: {len(cases)} cases, {summary}")
        for c in cases:
            self.check(c["result"] == "pass" or (c["result"] == "skipped" and c["detail"]), f"{what}: {c}")
        differences = [line for line in lines if line["kind"] == "difference"]
        self.check(not differences, f"{what}: differences {differences[:10]}")
        self.check(not os.path.exists(unix_path(system["folder"])), f"{what}: {system['folder']} is removed")
        with open(os.path.join(UNPACKED, "SHA256SUMS"), encoding="ascii") as f:
            sums = dict(reversed(line.split()) for line in f)
        self.check(system["pluginSha256"] == sums["FileListZEK.dll"] and system["pluginVersion"] == "1.0.0.0" and
                   system["plugin"] == windows_path(os.path.join(UNPACKED, "FileListZEK.dll")),
                   f"{what}: the plugin's path, version and SHA-256: {system}")
        # Wine's own answers for a console program.
        self.check(system["wine"] and system["windows"] and system["ansiCodePage"] == 1252 and
                   system["oemCodePage"] == 437 and system["fileApisAnsi"] is True and system["fileSystem"],
                   f"{what}: the system: {system}")
        base = windows_path(folder[0]) if folder else "C:\\users\\" + pwd.getpwuid(os.getuid()).pw_name + "\\Temp"
        self.check(re.fullmatch(re.escape(base) + r"\\flz-check-\d+-\d+", system["folder"]),
                   f"{what}: made as {system['folder']}, in {base}")
        return cases

    def test_scratch(self):
        """In Wine's temporary folder (on the disk), and in a folder given on tmpfs; the class
        reference lists each case run."""
        cases = self.scratch_run()
        for c in cases:
            print(f"{c['result']:8} {c['case']:28} {c['detail']}")
        with open(os.path.join(UNPACKED, "FileListZEK.md"), encoding="utf-8") as f:
            reference = f.read()
        table = reference[reference.index("| case | what it makes |"):].split("\n\n")[0]
        listed = re.findall(r"`([a-z0-9-]+)`", "\n".join(line.split("|")[1] for line in table.splitlines()
                                                         if line.startswith("| `")))
        self.check(listed == [c["case"] for c in cases], f"the class reference lists {listed}")
        with tempfile.TemporaryDirectory(prefix="flz-release-", dir=SHARED_MEMORY) as shm:
            print("on tmpfs:")
            for row in self.scratch_run(shm, table=True):
                print(row)
            self.check(os.listdir(shm) == [], f"the folder given holds nothing after: {os.listdir(shm)}")

    def test_tree(self):
        """The system's programs, Windows' and Wine's own: no difference."""
        entries = 0
        for folder in ("C:\\windows", windows_path(WINE_LIBRARY)):
            run = released("flz-check.exe", "--json", "--recursive", folder)
            lines = lines_of(run)
            rows = [line for line in lines if line["kind"] in ("difference", "changed", "skipped")]
            self.check(run.returncode == 0 and not rows, f"{folder}: exit {run.returncode}, {rows[:5]} {run.stderr[-300:]}")
            entries += lines[-1]["entries"] if lines else 0
        self.check(entries >= 1500, f"{entries} entries checked")

    def test_statuses(self):
        """It only reads what it checks; each status but 0, 1 and 130 with its line."""
        def snapshot():
            return sorted((path, os.lstat(path).st_mtime_ns, os.lstat(path).st_size, os.lstat(path).st_mode)
                          for folder, dirs, names in os.walk(self.root) for path in
                          [os.path.join(folder, n) for n in dirs + names] + [folder])
        run = released("flz-check.exe", "-h")
        wide = [line for line in run.stdout.splitlines() if len(line.decode("utf-8")) > 80]
        self.check(run.returncode == 0 and b"Usage: flz-check [OPTIONS] [FOLDER]" in run.stdout and not wide,
                   f"-h: exit {run.returncode}, lines past 80 columns: {wide}")
        before = snapshot()
        run = released("flz-check.exe", "--recursive", self.root)
        self.check(run.returncode == 0 and snapshot() == before, f"exit {run.returncode}; nothing changed")
        alone = os.path.join(os.path.dirname(self.root), "alone")
        os.mkdir(alone)
        shutil.copy(os.path.join(UNPACKED, "flz-check.exe"), alone)
        missing = os.path.join(self.root, "missing")
        for args, status, said in (
                ((os.path.join(alone, "flz-check.exe"), self.root), 2,
                 f"flz-check: cannot load '{windows_path(alone)}\\FileListZEK.dll'"),
                ((os.path.join(UNPACKED, "flz-check.exe"), "--scratch", "--recursive"), 64,
                 "flz-check: --scratch excludes --recursive"),
                ((os.path.join(UNPACKED, "flz-check.exe"), "--bogus"), 64,
                 "flz-check: unknown option --bogus\n"),
                ((os.path.join(UNPACKED, "flz-check.exe"), "--scratch", missing), 70,
                 f"flz-check: cannot make a scratch folder in '{windows_path(missing)}': ")):
            run = subprocess.run([WINE_RUN, *args], capture_output=True, env=user_env(), timeout=120)
            self.check(run.returncode == status and wine_noise(run.stderr).decode().startswith(said),
                       f"{args[1:]}: exit {run.returncode}, {run.stderr}")

    def test_fault(self):
        """A plugin whose data lengths drop their high word: each caught, named, status 1."""
        env = user_env(FAULTY_PLUGIN_TARGET=windows_path(os.path.abspath(os.path.join(UNPACKED, "FileListZEK.dll"))),
                       FAULTY_PLUGIN_FAULT="highword")
        big = windows_path(os.path.join(self.root, "big.bin"))
        run = released("flz-check.exe", "--plugin", FAULTY_DLL, self.root, env=env)
        text = run.stdout.decode("utf-8")
        for field in ("physicalDataLength", "logicalDataLength"):
            self.check(f"difference  '{big}'  {field}: plugin {2**30}, system {FIVE_GIB}\n" in text, f"{field}: {text}")
        self.check(run.returncode == 1 and wine_noise(run.stderr) == b"flz-check: 2 difference(s) between the plugin "
                   b"and the system\n", f"exit {run.returncode}, {run.stderr}")
        self.check(re.search(r"^checked 9 entries in 1 folder: 2 differences, 0 changed during the check, 0 skipped$",
                             text, re.M), f"the summary: {text[-300:]}")
        run = released("flz-check.exe", "--json", "--recursive", "--plugin", FAULTY_DLL, self.root, env=env)
        found = [(d["path"], d["field"], d["plugin"], d["system"]) for d in lines_of(run) if d["kind"] == "difference"]
        self.check(run.returncode == 1 and sorted(found) == [(big, "logicalDataLength", 2.0**30, float(FIVE_GIB)),
                                                             (big, "physicalDataLength", 2.0**30, float(FIVE_GIB))],
                   f"--json: {found}")
        self.check(all(list(d) == KEYS[d["kind"]] for d in lines_of(run)), "--json: the keys of each kind")
        run = released("flz-check.exe", "--json", "--scratch", "--plugin", FAULTY_DLL, env=env)
        lines = lines_of(run)
        failed = [c for c in lines if c["kind"] == "case" and c["result"] == "fail"]
        self.check(run.returncode == 1 and [c["case"] for c in failed] == ["sizes-past-4gib"] and
                   "not so: the size of" in failed[0]["detail"], f"--scratch: exit {run.returncode}, {failed}")
        rows = {(d["case"], d["field"]) for d in lines if d["kind"] == "difference"}
        self.check(rows == {("sizes-past-4gib", "physicalDataLength"), ("sizes-past-4gib", "logicalDataLength")},
                   f"--scratch: the failed case's differences: {rows}")

    def test_interrupt(self):
        """Ctrl-C during --scratch: the scratch folder is removed, and the status is 130."""
        program = subprocess.Popen([WINE_RUN, os.path.join(UNPACKED, "flz-check.exe"), "--json", "--scratch"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=user_env())
        system = json.loads(program.stdout.readline())
        first = json.loads(program.stdout.readline())
        self.check(first["kind"] == "case" and os.path.isdir(unix_path(system["folder"])), f"running: {first}")
        program.send_signal(signal.SIGINT)
        rest, err = program.communicate(timeout=120)
        self.check(program.returncode == 130 and not wine_noise(err), f"exit {program.returncode}, {err}")
        self.check(b'"summary"' not in rest, "it stopped before the last case")
        self.check(not os.path.exists(unix_path(system["folder"])), f"{system['folder']} is removed")


if __name__ == "__main__":
    result = unittest.TextTestRunner(verbosity=2).run(Programs("test_" + CASE))
    sys.exit(0 if result.wasSuccessful() else 1)
