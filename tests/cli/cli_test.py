#!/usr/bin/env python3
"""flz-list on folders made here: its answers against what the file system holds.

usage: cli_test.py CASE HOST_RUN FLZ_LIST DLL FAULTY_DLL
"""
import calendar
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CASE, HOST_RUN, FLZ_LIST, DLL, FAULTY_DLL = sys.argv[1:6]
# ./run test gives each run temporary folders of its own, and looks in them at the end.
tempfile.tempdir = os.environ.get("FLZ_TEST_TEMP") or None
SHARED_MEMORY = os.environ.get("FLZ_TEST_SHM") or "/dev/shm"
TICKS_1601_TO_1970 = 116_444_736_000_000_000  # FILETIME of the Unix epoch
SECONDS_1601_TO_1904 = 9_561_628_800


def per_index_methods():
    """The methods that answer for one entry, in the class's order: the declarations of the
    class's contract texts that take the index alone, which the emulator reads them from too."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "emulator", "src",
                           "file_list_zek.cpp"), encoding="utf-8") as f:
        return re.findall(r'"(\w+)\(index as integer\) as \w+"', f.read())


PER_INDEX_METHODS = per_index_methods()
LONG_NAME = "n" * 196 + ".txt"
OLD_NAME = "old.txt"  # dated before 1904


def command(*args, plugin=DLL):
    return [HOST_RUN, FLZ_LIST, "--plugin", plugin, *args]


def flz(*args, plugin=DLL, env=None, timeout=500, cwd=None):
    return subprocess.run(command(*args, plugin=plugin), capture_output=True, timeout=timeout, env=env, cwd=cwd)


def faulty(fault, *args):
    """flz-list with FileListZEK.dll behind the faulty plugin (faults comma-separated)."""
    env = dict(os.environ, FAULTY_PLUGIN_TARGET=windows_path(os.path.abspath(DLL)), FAULTY_PLUGIN_FAULT=fault)
    return flz(*args, plugin=FAULTY_DLL, env=env)


def flz_arguments(*args):
    """What Wine gets to write as flz-list's command line for flz(*args)."""
    program = "Z:" + os.path.realpath(FLZ_LIST).replace("/", "\\")
    return [program, "--plugin", DLL, *args]


def written_units(args):
    """The UTF-16 units of the command line Wine writes for these arguments: the program and any
    argument that is empty or holds a space or a tab in quotes, the backslashes before the
    closing quote doubled; a quote as \\", the backslashes before it doubled."""
    out = []
    for k, arg in enumerate(args):
        text, backslashes = "", 0
        for c in arg:
            if c == "\\":
                backslashes += 1
            else:
                if c == '"':
                    text += "\\" * (backslashes + 1)
                backslashes = 0
            text += c
        if k == 0 or not arg or " " in arg or "\t" in arg:
            text = '"' + text + "\\" * backslashes + '"'
        out.append(text)
    return len(" ".join(out).encode("utf-16-le")) // 2


def lines_of(run):
    text = run.stdout.decode("utf-8")  # must be valid UTF-8
    return [json.loads(line) for line in text.split("\n")[:-1]]  # U+2028 is no line end


def read_back(forms):
    """What a shell reads from each printed form: the text itself, as one word each."""
    run = subprocess.run(["bash", "-c", "printf '%s\\0' " + " ".join(forms)], capture_output=True,
                         env=dict(os.environ, LC_ALL="C.UTF-8"))
    words = run.stdout.split(b"\0")[:-1]
    return [w.decode("utf-8", errors="surrogateescape") for w in words] if len(words) == len(forms) else None


def table_rows(rows):
    """The rows after the header as (depth, name as a shell reads it, the name's printed form)."""
    column = rows[1].index("name")
    out = []
    for r in rows[2:]:
        field = r[column:].removesuffix("  (unreadable)").removesuffix("  (not entered)")
        form = field.lstrip(" ")
        out.append(((len(field) - len(form)) // 2, form))
    names = read_back([form for _, form in out]) or [form for _, form in out]  # not one word each: as printed
    return [(depth, name, form) for (depth, form), name in zip(out, names)]


def windows_path(path):
    """An absolute Unix path as Wine's Z: drive shows it."""
    return "Z:" + path.replace("/", "\\")


def stamp(path, unix_seconds):
    ns = int(round(unix_seconds * 1e9))
    os.utime(path, ns=(ns, ns), follow_symlinks=False)


def make_fixture(root):
    """Hidden entries, nesting, a 5 GiB sparse file, names beyond code page 1252."""
    files = {"plain.txt": 1234, ".hidden": 3, "日本語.txt": 5, "😀 smile.txt": 7,
             LONG_NAME: 11, OLD_NAME: 1, os.path.join("sub", "inner.txt"): 2,
             os.path.join("sub", ".deep", "leaf.txt"): 4}
    os.makedirs(os.path.join(root, "sub", ".deep"))
    for name, size in files.items():
        with open(os.path.join(root, name), "wb") as f:
            f.write(b"x" * size)
    subprocess.run(["truncate", "-s", "5G", os.path.join(root, "big.bin")], check=True)
    # Half seconds: the dates drop the fraction.
    moments = iter(1_600_000_000 + 86_400.5 * k for k in range(100))
    for folder, dirs, names in os.walk(root, topdown=False):
        for name in names + dirs:
            path = os.path.join(folder, name)
            stamp(path, calendar.timegm((1902, 6, 15, 12, 0, 0)) if name == OLD_NAME else next(moments))


def beside(root, name, names=()):
    """A folder next to the fixture, holding empty files of those names (str or bytes)."""
    folder = os.path.join(os.path.dirname(root), name)
    os.mkdir(folder)
    for n in names:
        open(os.path.join(os.fsencode(folder), os.fsencode(n)), "wb").close()
    return folder


def ansi_read(name):
    """A name as the ANSI functions read it in code page 1252: '?' for each UTF-16 unit it lacks."""
    return "".join(c if c.encode("cp1252", errors="ignore") else "?" * (len(c.encode("utf-16-le")) // 2)
                   for c in name)


def valid_utf8(raw):
    try:
        raw.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def seconds_1904(unix_ns):
    """Whole seconds of the FILETIME, the fraction dropped, counted from 1904."""
    ticks = unix_ns // 100 + TICKS_1601_TO_1970
    return float(ticks // 10**7 - SECONDS_1601_TO_1904)


def read_item_names():
    """The names whose Item the tests know, from the table the C++ tests read too:
    each one's answer, whether a path of its folder and the name names it alone."""
    table = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "item_names.txt"),
              encoding="ascii") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                item, _, name = line.rstrip("\n").split("\t")[:3]
                table[name.encode("ascii").decode("unicode_escape")] = item == "item"
    return table


ITEM_NAMES = read_item_names()


def names_itself(name):
    """Whether a path ending in the name names that entry: as the table says, else yes."""
    return ITEM_NAMES.get(name, True)


def expected_entry(root, relative):
    path = os.path.join(root, relative)
    st = os.stat(path)
    is_dir = os.path.isdir(path)
    size = 0.0 if is_dir else float(st.st_size)
    name = os.path.basename(relative)
    return {"name": name, "displayName": name, "item": windows_path(path) if names_itself(name) else None,
            "directory": is_dir,
            "visible": not name.startswith("."), "physicalDataLength": size,
            "logicalDataLength": size, "physicalResourceLength": 0.0,
            "logicalResourceLength": 0.0,
            "modificationDate": seconds_1904(st.st_mtime_ns),
            "finderFlags": 0, "isBundle": False, "type": None, "creator": None,
            "fsSpec": None, "fsRef": None, "hfsUniStr255": None}


class Cli(unittest.TestCase):
    """One case per run, on a fixture of its own; every check is reported."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="flz-cli-")
        self.addCleanup(scratch.cleanup)
        self.root = os.path.join(scratch.name, "folder")
        os.mkdir(self.root)
        make_fixture(self.root)

    def check(self, condition, what):
        """A failed check is reported and the case goes on to the next."""
        with self.subTest(what):
            self.assertTrue(condition, what)

    def check_entry(self, root, entry, relative):
        want = expected_entry(root, relative)
        for key, value in want.items():
            self.check(entry[key] == value and type(entry[key]) is type(value),
                       f"{relative}: {key} is {entry[key]!r}, the file system says {value!r}")
        attributes = entry["winFileAttributes"]
        self.check(bool(attributes & 0x10) == want["directory"], f"{relative}: directory bit {attributes:#x}")
        self.check(bool(attributes & 0x2) == (not want["visible"]), f"{relative}: hidden bit {attributes:#x}")
        self.check(isinstance(entry["creationDate"], float), f"{relative}: creationDate")

    def listed(self, root, args=(), status=0):
        run = flz("--json", *args, root)
        self.check(run.returncode == status, f"exit {run.returncode}: {run.stderr.decode(errors='replace')}")
        header, *entries = lines_of(run)
        return header, entries

    def test_json(self):
        root = self.root
        names = sorted(os.listdir(root))
        header, entries = self.listed(root)
        self.check(header == {"folder": windows_path(root), "ok": True, "count": len(names)}, f"header {header}")
        self.check([e["index"] for e in entries] == list(range(len(names))), "indices in order")
        self.check(sorted(e["name"] for e in entries) == names, "the folder's names, each once")
        keys = ["index"] + [m.lower() for m in PER_INDEX_METHODS]
        for e in entries:
            self.check([k.lower() for k in e] == keys, f"keys {list(e)}: the index, then each method's answer")
            self.check_entry(root, e, e["name"])

        for sort, key in (("modification", "modificationDate"), ("creation", "creationDate")):
            header, entries = self.listed(root, ("--sort", sort))
            dates = [e[key] for e in entries]
            self.check(dates == sorted(dates) and len(dates) == len(names), f"--sort {sort}: {dates}")
            self.check(sort != "modification" or entries[0]["name"] == OLD_NAME, "a date before 1904 first")

        # Where a name's host string is not valid text in its encoding, the JSON carries its bytes
        # too, so every name reads back: untagged UTF-16 (a host without REALSetStringEncoding),
        # and UTF-16 tagged UTF-8.
        untagged = beside(root, "untagged", ("é", "abc", "日本語.txt"))
        for what, run in (("untagged", flz("--json", "--without", "REALSetStringEncoding", untagged)),
                          ("tagged UTF-8", faulty("mistag", "--json", untagged))):
            header, *entries = lines_of(run)
            read = []
            for e in entries:
                for key in ("name", "displayName"):
                    raw = bytes.fromhex(e[key + "Bytes"]) if key + "Bytes" in e else e[key].encode("utf-8")
                    self.check((key + "Bytes" in e) == (not valid_utf8(raw)), f"{what}: {key}Bytes of {raw}: {e}")
                    read.append(raw.decode("utf-16-le", errors="replace"))
            self.check(sorted(read) == sorted(os.listdir(untagged) * 2), f"{what}: the names read back: {read}")
            bytes_of = {e.get("nameBytes") for e in entries}
            self.check("e900" in bytes_of and None in bytes_of, f"{what}: é as E9 00, abc as its text: {entries}")

        # Wine lists neither a dangling symbolic link nor a loop of links: they are no entries.
        links = beside(root, "links", ("file",))
        os.symlink("missing", os.path.join(links, "dangling"))
        os.symlink("loop b", os.path.join(links, "loop a"))
        os.symlink("loop a", os.path.join(links, "loop b"))
        header, entries = self.listed(links)
        self.check(header["ok"] and [e["name"] for e in entries] == ["file"], f"links: {header}, {entries}")

        # Two entries the file system below gives one name (Wine reads a byte that is not UTF-8 as
        # U+FFFD): the Item of each names the entry the system finds by that name.
        twins = beside(root, "twins", (b"a\xef\xbf\xbd", b"a\xff"))
        header, entries = self.listed(twins)
        same = ("a\ufffd", windows_path(os.path.join(twins, "a\ufffd")))
        self.check([(e["name"], e["item"]) for e in entries] == [same, same], f"twins: {entries}")

    def test_numbers(self):
        """Each N and CODE option takes 0x hex for the number it takes in decimal."""
        root = self.root
        encoded = beside(root, "ő dir", ("in 1250.txt",))  # ő: Windows-1250, not Latin-1 or Mac Roman
        for option, hexadecimal, decimal, args, folder, status in (
                ("--repeat", "0x10", "16", ("--stats",), root, 0),
                ("--repeat", "0xF4241", "1000001", (), root, 64),
                ("--data-offset", "0x10000", "65536", ("--audit",), root, 0),
                ("--data-offset", "0x1FFFC", "131068", (), root, 64),
                ("--system-encoding", "0x501", "1281", ("--path-encoding", "system"), encoded, 0)):
            runs = [flz("--json", option, value, *args, folder) for value in (hexadecimal, decimal)]
            what = f"{option} {hexadecimal} as {decimal}: exit {[r.returncode for r in runs]}"
            if status == 0:  # the same listing, and a complete one
                self.check(all(r.returncode == 0 for r in runs) and runs[0].stdout == runs[1].stdout
                           and lines_of(runs[0])[0]["ok"], f"{what}, {runs[0].stdout[:200]}")
            else:  # read as a number, then out of range
                self.check(all(r.returncode == status and f"Value {value} not in range".encode() in r.stderr
                               for r, value in zip(runs, (hexadecimal, decimal))), f"{what}, {runs[0].stderr}")
        run = flz("--stats", "--repeat", "0x10", root)
        self.check(run.returncode == 0 and b", 16 rounds, " in run.stderr, f"--repeat 0x10: {run.stderr}")

    def test_stats(self):
        """The --stats line: the entries of one round, the rounds, the seconds per round, the peak."""
        root = self.root
        tree = sum(len(dirs) + len(names) for _, dirs, names in os.walk(root))
        pattern = rb"./run list: (\d+) entries per round, (\d+) (rounds?), (\d+\.\d{3}) s per round, " \
                  rb"peak working set (\d+) bytes\n"
        for args, entries, rounds in ((("--stats",), len(os.listdir(root)), 1),
                                      (("--stats", "--recursive", "--repeat", "0x100"), tree, 256),
                                      (("--json", "--stats", "--repeat", "3"), len(os.listdir(root)), 3)):
            start = time.monotonic()
            run = flz(*args, root)
            wall = time.monotonic() - start
            said = re.fullmatch(pattern, run.stderr)
            self.check(run.returncode == 0 and said, f"{args}: exit {run.returncode}, {run.stderr}")
            if not said:
                continue
            self.check(int(said[1]) == entries and int(said[2]) == rounds, f"{args}: {said[0]}, want {entries}, {rounds}")
            self.check(said[3] == (b"round" if rounds == 1 else b"rounds"), f"{args}: {said[3]}")
            # The figure is rounded to the millisecond: that much a round more.
            self.check((float(said[4]) - 0.0005) * rounds <= wall, f"{args}: {said[4]} s a round, {wall:.3f} s in all")
            self.check(2**20 <= int(said[5]) < 2**32, f"{args}: peak working set {said[5]}")

    def test_host_options(self):
        """What each host option does to a listing, as the class reference says."""
        root = self.root
        open(os.path.join(root, "café.txt"), "wb").close()  # in code page 1252, not ASCII
        encoded = beside(root, "ő dir", ("日本語.txt", "é.txt"))
        plain = {path: self.listed(path) for path in (root, encoded)}

        def same(header, entries, path):
            return (header, entries) == plain[path]

        def no_folder_items(header, entries, path):  # Folder and every Item nil, OK true
            want_header, want_entries = plain[path]
            return header == dict(want_header, folder=None) and entries == [dict(e, item=None) for e in want_entries]

        def ansi(header, entries, path):  # read by the ANSI functions: '?' for what 1252 lacks, no Item then
            want_header, want_entries = plain[path]
            names = [ansi_read(e["name"]) for e in want_entries]
            return header == want_header and entries == [
                dict(e, name=n, displayName=n, item=e["item"] if names_itself(n) else None)
                for n, e in zip(names, want_entries)]

        def not_read(header, entries, path):  # the folder as handed over, or nil
            return header in (dict(plain[path][0], ok=False, count=0), dict(plain[path][0], ok=False, count=0, folder=None)) \
                and not entries

        for args, path, status, holds in (
                (("--host-version", "5.8"), root, 0, same),  # 12-byte method rows
                (("--no-version",), root, 0, same),
                (("--data-offset", "0"), root, 0, same),
                (("--data-offset", "0x10"), root, 0, same),
                (("--data-offset", "65536"), root, 0, same),
                (("--path-encoding", "system"), root, 0, same),
                (("--path-encoding", "system", "--system-encoding", "0x501"), encoded, 0, same),
                (("--without", "REALLockObject"), root, 0, no_folder_items),
                (("--without", "REALUnlockString"), root, 1, not_read),
                # Given twice, both lacking: no folder items, and nothing read.
                (("--without", "REALLockObject", "--without", "REALUnlockString"), root, 1,
                 lambda header, entries, path: not_read(header, entries, path) and header["folder"] is None),
                # A code the host knows no conversion for: the path cannot be converted, nothing is read.
                (("--path-encoding", "system", "--system-encoding", "0x777"), root, 1, not_read),
                (("--no-convert",), root, 0, ansi),
                (("--no-convert",), encoded, 1, not_read)):  # a path not ASCII, and no conversion
            run = flz("--json", "--audit", *args, path)
            lines = lines_of(run) if run.returncode == status else []
            header, entries, audit = (lines[0], lines[1:-1], lines[-1]) if len(lines) >= 2 else (None, [], None)
            self.check(audit == {"audit": {"strings": 0, "objects": 0, "doubleReleases": 0, "contractFailures": 0}}
                       and holds(header, entries, path),
                       f"{args} on {path}: exit {run.returncode}, {header}, {entries[:2]}, {run.stderr[-300:]}")
        self.check(any("?" in ansi_read(e["name"]) for e in plain[root][1]), "names the ANSI reading changes")

    def test_folders(self):
        """./run list without a FOLDER lists the current folder; a relative FOLDER is taken from it,
        the physical one: from a link to sub/.deep, ".." is sub, as ls reads it; ./run check likewise."""
        root = os.path.realpath(self.root)
        run_script = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(HOST_RUN))), "run")
        link = os.path.join(root, "link to .deep")
        os.symlink(os.path.join("sub", ".deep"), link)
        for here, args, folder in ((root, (), root), (root, ("sub",), os.path.join(root, "sub")),
                                   (root, ("sub/.deep",), os.path.join(root, "sub", ".deep")),
                                   (link, ("..",), os.path.join(root, "sub")),
                                   (link, (), os.path.join(root, "sub", ".deep"))):
            # A shell started in the link keeps its name in PWD.
            run = subprocess.run([run_script, "list", "--json", *args], capture_output=True, timeout=500, cwd=here,
                                 env=dict(os.environ, PWD=here))
            self.check(run.returncode == 0, f"{args}: exit {run.returncode}, {run.stderr[-300:]}")
            header, *entries = lines_of(run)
            self.check(header["folder"] == windows_path(folder) and header["ok"]
                       and sorted(e["name"] for e in entries) == sorted(os.listdir(folder)),
                       f"{args} from {here}: {header}")
        # Built by now: with nothing to build, nothing but the command's own output.
        for args, out in ((("list", "--json"), b'{"folder":'), (("bench", "-h"), b"Usage: flz-bench")):
            run = subprocess.run([run_script, *args], capture_output=True, timeout=500, cwd=root)
            self.check(run.returncode == 0 and out in run.stdout and not run.stderr,
                       f"./run {' '.join(args)} with nothing to build: exit {run.returncode}, {run.stderr[-300:]}")

        # ./run check runs flz-check the same way: the current folder, its name, Wine's own failures.
        run = subprocess.run([run_script, "check", "--json", "--recursive"], capture_output=True, timeout=500, cwd=root)
        system, *rows, summary = lines_of(run)
        self.check(run.returncode == 0 and system["folder"] == windows_path(root) and not rows
                   and summary["differences"] == 0 and summary["entries"] > 10, f"./run check: {run.stderr[-300:]}")
        run = subprocess.run([run_script, "check", "--bogus"], capture_output=True, timeout=500, cwd=root)
        self.check(run.returncode == 64 and run.stderr.startswith(b"./run check: unknown option --bogus\n"),
                   f"./run check --bogus: exit {run.returncode}, {run.stderr}")
        env = dict(os.environ, FAULTY_PLUGIN_TARGET=windows_path(os.path.abspath(DLL)), FAULTY_PLUGIN_FAULT="exit")
        run = subprocess.run([run_script, "check", "--plugin", FAULTY_DLL, root], capture_output=True, timeout=500, env=env)
        self.check(run.returncode == 70 and run.stderr.endswith(
            b"./run check: the process ended with status 3 (Wine could not start, or the plugin ended it)\n"),
            f"./run check, ended by the plugin: exit {run.returncode}, {run.stderr[-300:]}")

    def test_wrapper(self):
        """Whatever TMPDIR holds, a call lists; an interrupt ends it and the Windows program quietly,
        with 130 or 143, leaving no process and no status file behind."""
        root = self.root
        base = os.path.dirname(root)
        deep = os.path.join(base, "long")
        while len(deep) <= 1100:
            deep = os.path.join(deep, "d" * 200)
        for name in ('qu"ote', "st*ar", "lt<", "gt>", "back\\slash", "new\nline", "dot.", deep):
            os.makedirs(os.path.join(base, name))
        for tmpdir in ('qu"ote', "st*ar", "lt<", "gt>", "back\\slash", "new\nline", "dot.", deep, "not there"):
            run = flz("--json", ".", cwd=root, env=dict(os.environ, TMPDIR=os.path.join(base, tmpdir)))
            self.check(run.returncode == 0 and not run.stderr and lines_of(run)[0]["count"] == len(os.listdir(root)),
                       f"TMPDIR {tmpdir[:40]!r}: exit {run.returncode}, {run.stderr[-300:]}")
        # The wrapper in a checkout past 1,040 characters, whose status file is named by as many; it
        # shares the build's Wine server.
        tools = os.path.join(deep, "tools")
        shutil.copytree(os.path.dirname(os.path.abspath(HOST_RUN)), tools)
        os.makedirs(os.path.join(deep, "build"))
        checkout = os.path.dirname(os.path.dirname(os.path.abspath(HOST_RUN)))
        os.symlink(os.path.join(checkout, "build", "wine-tmp"), os.path.join(deep, "build", "wine-tmp"))
        run = subprocess.run([os.path.join(tools, "host-run"), FLZ_LIST, "--plugin", DLL, root], capture_output=True,
                             timeout=500, env=dict(os.environ, WINEPREFIX=os.path.join(checkout, "build", "wineprefix")))
        self.check(run.returncode == 0 and not run.stderr, f"a checkout {len(deep)} long: exit {run.returncode}, {run.stderr[-300:]}")

        def windows_programs(session):
            """The processes of the session that run flz-list.exe, with the Unix path of their status file."""
            found = {}
            for pid in subprocess.run(["pgrep", "-s", str(session)], capture_output=True, text=True).stdout.split():
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        if b"flz-list.exe" not in f.read():
                            continue
                    with open(f"/proc/{pid}/environ", "rb") as f:
                        env = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
                except OSError:
                    continue
                named = env.get(b"FLZ_STATUS_FILE", b"").decode()
                if named.startswith("\\\\?\\Z:"):
                    found[int(pid)] = named[6:].replace("\\", "/")
            return found

        for signal_number, status, group in ((signal.SIGINT, 130, True), (signal.SIGINT, 130, False),
                                             (signal.SIGTERM, 143, False)):
            what = f"{signal.Signals(signal_number).name} to {'the group' if group else 'the call alone'}"
            # As a terminal starts it: SIGINT not ignored, a process group of its own.
            call = subprocess.Popen(command("--repeat", "1000000", root), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    start_new_session=True, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
            try:
                deadline = time.monotonic() + 120
                while not (running := windows_programs(call.pid)) and call.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.1)
                time.sleep(0.5)  # into its rounds
                (os.killpg if group else os.kill)(call.pid, signal_number)
                out, err = call.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                out, err = b"", b"still running 30 s after the signal"
            finally:
                if call.poll() is None:
                    os.killpg(call.pid, signal.SIGKILL)
                    call.communicate()
            self.check(running and call.returncode == status and not err and not out,
                       f"{what}: exit {call.returncode}, {err[-300:]}, running {running}")
            left = [pid for pid in running if os.path.exists(f"/proc/{pid}")]
            files = [path for path in running.values() if os.path.exists(path)]
            self.check(not left and not files, f"{what}: left behind processes {left}, status files {files}")

    def test_recursive(self):
        root = self.root
        os.symlink("..", os.path.join(root, "sub", "up"))  # listed, never entered
        # A name no path names exactly: listed, not entered.
        unnamed = os.path.join(root, "sub", "star*dir")
        os.makedirs(os.path.join(unnamed, "hidden inside"))
        # A folder the plugin cannot read (the faulty plugin gives no path for it).
        unreadable = os.path.join(root, "sub", "locked")
        os.makedirs(os.path.join(unreadable, "hidden inside"))
        run = faulty("unreadable", "--json", "--recursive", root)
        self.check(run.returncode == 1, f"exit {run.returncode}: {run.stderr.decode(errors='replace')}")
        header, *entries = lines_of(run)
        want = {}
        for folder, dirs, names in os.walk(root):
            if folder.startswith((unreadable + os.sep, unnamed + os.sep)):
                continue
            for name in dirs + names:
                relative = os.path.relpath(os.path.join(folder, name), root)
                want[relative.replace("/", "\\")] = (relative, relative.count("/"))
        del want["sub\\star*dir\\hidden inside"], want["sub\\locked\\hidden inside"]
        self.check(sorted(e["path"] for e in entries) == sorted(want), "every readable entry of the tree, once")
        for k, e in enumerate(entries):
            relative, depth = want[e["path"]]
            self.check(e["depth"] == depth, f"{e['path']}: depth {e['depth']}")
            self.check_entry(root, e, relative)
            listOk = {"sub\\up": None, "sub\\star*dir": None, "sub\\locked": False}.get(e["path"], True)
            self.check(e.get("listOk", "absent") == (listOk if e["directory"] else "absent"),
                       f"{e['path']}: listOk {e.get('listOk', 'absent')}")
            if depth:  # right below its directory's entry, or a sibling's subtree
                parent = next(p for p in reversed(entries[:k]) if p["depth"] == depth - 1)
                self.check(parent["directory"] and e["path"] == parent["path"] + "\\" + e["name"],
                           f"{e['path']} after {parent['path']}")

        run = faulty("unreadable", "--recursive", root)
        self.check(run.returncode == 1 and run.stderr.decode("utf-8") == f"./run list: cannot read '{windows_path(unreadable)}'\n",
                   f"table: exit {run.returncode}, {run.stderr}")
        rows = run.stdout.decode("utf-8").splitlines()
        marked = [r for r in rows if r.endswith("(unreadable)")]
        self.check(len(marked) == 1 and "locked" in marked[0], f"the unreadable folder marked: {marked}")
        entered = sorted(r.split()[-3] for r in rows if r.endswith("(not entered)"))
        self.check(entered == ["'star*dir'", "up"], f"the link and the unnamed folder marked as not entered: {entered}")
        # Only the unreadable folder is an error.
        run = flz("--recursive", root)
        self.check(run.returncode == 0 and not run.stderr, f"without the fault: exit {run.returncode}, {run.stderr}")
        # An audit not clean wins over a list not OK.
        run = faulty("leak,unreadable", "--recursive", "--audit", "--repeat", "3", root)
        self.check(run.returncode == 3 and b"cannot read" in run.stderr, f"leaking and unreadable: exit {run.returncode}")

    def test_loop(self):
        """A folder whose sub-folder's name leads back up to it: listed, not entered."""
        root = self.root
        folder = os.path.join(root, "F")
        os.makedirs(os.path.join(folder, "..\\F", "below"))
        start = time.monotonic()
        for args in (("--json", "--recursive", "--audit"), ("--recursive",)):
            run = flz(*args, folder, timeout=60)
            self.check(run.returncode == 0 and not run.stderr, f"{args}: exit {run.returncode}, {run.stderr[:300]}")
        self.check(time.monotonic() - start < 30, "the loop ends within seconds")
        lines = lines_of(flz("--json", "--recursive", "--audit", folder))
        self.check(lines[-1]["audit"]["contractFailures"] == 0 and lines[-1]["audit"]["objects"] == 0, f"{lines[-1]}")
        for e in lines[1:-1]:
            item = e["item"]
            self.check(item is None or os.path.normpath(item[2:].replace("\\", "/")).startswith(folder),
                       f"{e['path']}: item {item} outside the folder")
            self.check(e["depth"] == 0, f"{e['path']}: entered")

    def test_output(self):
        """Piped into a reader that stops early: a quiet 0; a device that is always full: one line, 70."""
        root = self.root
        many = os.path.join(root, "many")
        os.mkdir(many)
        for k in range(3000):  # more than the pipe and the output buffer hold
            open(os.path.join(many, f"file {k:05}.txt"), "wb").close()
        for args in ((), ("--json",), ("--recursive", "--json")):
            reader = subprocess.Popen(command(*args, many), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            first = reader.stdout.readline()
            reader.stdout.close()
            err = reader.stderr.read()
            status = reader.wait(timeout=120)
            self.check(first and status == 0 and not err, f"{args} | head -1: exit {status}, {err}")
        with open("/dev/full", "wb") as full:
            run = subprocess.run(command(many), stdout=full, stderr=subprocess.PIPE, timeout=120)
        self.check(run.returncode == 70 and run.stderr == b"./run list: cannot write to standard output\n",
                   f"to /dev/full: exit {run.returncode}, {run.stderr}")

    def test_dates(self):
        """The table's times are UTC whatever the zone, one with a half-hour shift included, and
        dates before 1601 (which only tmpfs keeps) are dates too."""
        moments = {"1970 summer.txt": (1970, 7, 1, 12, 0, 0), "1996 spring.txt": (1996, 3, 12, 12, 0, 0),
                   "2026 winter.txt": (2026, 1, 15, 23, 45, 1), "2100 new year.txt": (2100, 1, 1, 0, 0, 0)}
        if os.path.isdir(SHARED_MEMORY):
            scratch = tempfile.TemporaryDirectory(prefix="flz-cli-dates-", dir=SHARED_MEMORY)
            self.addCleanup(scratch.cleanup)
            dated = scratch.name
            moments.update({"1500 new year.txt": (1500, 1, 1, 0, 0, 0), "1600 eve.txt": (1600, 12, 31, 23, 59, 59)})
        else:
            dated = os.path.join(self.root, "dated")
            os.mkdir(dated)
        for name, moment in moments.items():
            path = os.path.join(dated, name)
            open(path, "wb").close()
            stamp(path, calendar.timegm(moment))
        for zone in ("Europe/Berlin", "America/New_York", "Australia/Lord_Howe"):
            run = flz(dated, env=dict(os.environ, TZ=zone))
            rows = run.stdout.decode("utf-8").splitlines()
            self.check(run.returncode == 0 and "modified (UTC)" in rows[1], f"{zone}: {rows[:2]}")
            for name, moment in moments.items():
                want = "%04d-%02d-%02d %02d:%02d:%02d" % moment
                row = next((r for r in rows if r.endswith(f"  '{name}'")), "")  # quoted: a space in each
                self.check(f"  {want}  " in row, f"{zone}, {name}: {row!r}, want {want}")

    def test_parallel(self):
        """Calls started together after a source changed: one builds, all list. In a copy of the
        checkout's run and tools/ (no file of the checkout changes), whose stand-in sources build
        by copying this build's flz-list and DLL, and which shares the checkout's Wine prefix."""
        root = self.root
        source = os.path.dirname(os.path.dirname(os.path.abspath(HOST_RUN)))
        copy = os.path.join(os.path.dirname(root), "checkout")
        shutil.copytree(os.path.join(source, "tools"), os.path.join(copy, "tools"))
        shutil.copytree(os.path.join(source, "cmake"), os.path.join(copy, "cmake"))
        shutil.copy2(os.path.join(source, "run"), copy)
        os.makedirs(os.path.join(copy, "build"))
        for shared in ("wineprefix", "wine-tmp"):
            os.symlink(os.path.join(source, "build", shared), os.path.join(copy, "build", shared))
        with open(os.path.join(copy, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(f"""cmake_minimum_required(VERSION 3.20)
project(stand_in NONE)
add_custom_command(OUTPUT emulator/flz-list.exe plugin/FileListZEK.dll
                   COMMAND ${{CMAKE_COMMAND}} -E copy [==[{os.path.abspath(FLZ_LIST)}]==] emulator/flz-list.exe
                   COMMAND ${{CMAKE_COMMAND}} -E copy [==[{os.path.abspath(DLL)}]==] plugin/FileListZEK.dll
                   COMMAND ${{CMAKE_COMMAND}} -E touch emulator/flz-list.exe plugin/FileListZEK.dll
                   DEPENDS ${{CMAKE_SOURCE_DIR}}/source.txt)
add_custom_target(programs ALL DEPENDS emulator/flz-list.exe plugin/FileListZEK.dll)
""")
        stand_in = os.path.join(copy, "source.txt")
        open(stand_in, "w").close()
        first = subprocess.run([os.path.join(copy, "run"), "list", root], capture_output=True, timeout=500)
        self.check(first.returncode == 0 and b"./run list: building the plugin and the emulator in build/release"
                   in first.stderr, f"the first build: exit {first.returncode}, {first.stderr[-500:]}")
        for built in ("emulator/flz-list.exe", "plugin/FileListZEK.dll"):  # older than the source now
            os.utime(os.path.join(copy, "build", "release", built), (time.time() - 60,) * 2)
        os.utime(stand_in)
        calls = [subprocess.Popen([os.path.join(copy, "run"), "list", root], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) for _ in range(3)]
        results = [(c.wait(timeout=500), c.stdout.read(), c.stderr.read()) for c in calls]
        for status, out, err in results:
            self.check(status == 0 and out.startswith(b"Folder: ") and b"plain.txt" in out, f"exit {status}: {err[-500:]}")
        said = [err for _, _, err in results if b"./run list: building" in err]
        self.check(len(said) == 1 and b"again in build/release (sources changed)" in said[0],
                   f"one call built, and said so: {[e[:200] for _, _, e in results]}")

    def test_audit(self):
        root = self.root
        run = flz("--json", "--recursive", "--audit", root)
        self.check(run.returncode == 0, f"exit {run.returncode}: {run.stderr.decode(errors='replace')}")
        audit = lines_of(run)[-1]["audit"]
        self.check(audit == {"strings": 0, "objects": 0, "doubleReleases": 0, "contractFailures": 0}, f"audit {audit}")

    def test_soak(self):
        """Nothing grows with the rounds, and one small block leaked per round is caught."""
        root = self.root
        run = flz("--json", "--recursive", "--audit", "--repeat", "20", root)
        self.check(run.returncode == 0, f"--repeat: exit {run.returncode}: {run.stderr.decode(errors='replace')}")
        lines = lines_of(run)
        self.check(sum("folder" in line for line in lines) == 1, "the last round's listing only")
        self.check(lines[-1]["audit"]["heapGrowthBytes"] == 0, f"audit {lines[-1]}")

        # The lines about sub-folders not read come in the last round only; what
        # writing them takes is no leak. Without string encodings no sub-list is OK.
        os.makedirs(os.path.join(root, "sub", "locked", "inside"))
        soak = ("--audit", "--repeat", "3", "--recursive")
        for name, run in (("unreadable", faulty("unreadable", *soak, root)),
                          ("unreadable, JSON", faulty("unreadable", "--json", *soak, root)),
                          ("no REALSetStringEncoding", flz("--without", "REALSetStringEncoding", *soak, root))):
            audit = json.loads(run.stdout.decode("utf-8").split("\n")[-2])["audit"]
            self.check(run.returncode == 1 and b"cannot read" in run.stderr and audit == {
                "strings": 0, "objects": 0, "doubleReleases": 0, "contractFailures": 0, "heapGrowthBytes": 0},
                f"{name}: exit {run.returncode}, audit {audit}, {run.stderr[-300:]}")

        # 16 bytes leaked per list closed, one list per round.
        for rounds, status, growth in ((2, 0, None), (3, 3, 16), (6, 3, 64)):
            run = faulty("leak", "--audit", "--repeat", str(rounds), root)
            audit = json.loads(run.stdout.decode("utf-8").splitlines()[-1])["audit"]
            self.check(run.returncode == status and audit["heapGrowthBytes"] == growth,
                       f"leaking, {rounds} rounds: exit {run.returncode}, audit {audit}")
            self.check(status == 0 or b"a leak" in run.stderr, f"{rounds} rounds: {run.stderr}")
        # A host string kept per round: the audit counts it, whatever the heaps say.
        run = faulty("strand", "--audit", "--repeat", "3", root)
        audit = json.loads(run.stdout.decode("utf-8").splitlines()[-1])["audit"]
        self.check(run.returncode == 3 and audit["strings"] == 3 and b"not clean" in run.stderr,
                   f"a string kept per round: exit {run.returncode}, audit {audit}")

    def test_table(self):
        root = self.root
        run = flz("--recursive", root)
        self.check(run.returncode == 0, f"exit {run.returncode}")
        rows = run.stdout.decode("utf-8").splitlines()
        # Names shown, not obeyed: one row each, nothing in it a terminal obeys, and each
        # printed form read back by a shell as the name itself.
        odd = os.path.join(os.path.dirname(root), "odd")  # beside the fixture, which the rows above list
        os.mkdir(odd)
        names = ["two\nlines", "\x1b[2Jclear", "tab\there", "\x1b]0;title\x07", "back\\slash", "del\x7f",
                 "\u009b31m\u0085\u202etxt.exe", "row\u2028break\u2029\u2066", "it's", "q", "q ", " ", "x$(id)"]
        for name in names:
            open(os.path.join(odd, name), "wb").close()
        odd_run = flz(odd)
        odd_rows = odd_run.stdout.decode("utf-8").splitlines()
        self.check(odd_run.returncode == 0 and len(odd_rows) == 2 + len(names), f"one row per name: {odd_rows}")
        obeyed = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]")
        self.check(not any(obeyed.search(r) for r in odd_rows), f"nothing a terminal obeys: {odd_rows}")
        shown = table_rows(odd_rows)
        self.check(sorted(name for _, name, _ in shown) == sorted(names), f"each name read back: {shown}")
        forms = {form for _, _, form in shown}
        for form in ("'two'$'\\n''lines'", "q", "'q '", "' '", "\"it's\"", "'x$(id)'",
                     "''$'\\302\\233''31m'$'\\302\\205\\u202e''txt.exe'"):
            self.check(form in forms, f"{form} among the rows: {sorted(forms)}")
        named = {e["name"] for e in lines_of(flz("--json", odd))[1:]}
        self.check(named == set(names), f"JSON keeps the names exact: {named}")
        want = sorted((os.path.relpath(folder, root).count("/") + (folder != root), name)
                      for folder, dirs, names in os.walk(root) for name in dirs + names)
        self.check(sorted((depth, name) for depth, name, _ in table_rows(rows)) == want,
                   "a row for each entry, indented by its depth")
        self.check(any(" 5368709120 " in r and r.endswith("big.bin") for r in rows), "the 5 GiB size")
        old = next(r for r in rows if r.endswith(OLD_NAME))
        self.check(re.search(r" 1902-06-1[456] \d\d:\d\d:\d\d ", old), f"a date before 1904: {old}")

        # The attribute letters, R H S D A or a dash each, then L for a link.
        marked = beside(root, "marked", (".hidden", "plain", "read-only"))
        os.mkdir(os.path.join(marked, "folder"))
        os.mkdir(os.path.join(marked, "read-only folder"))
        os.symlink("folder", os.path.join(marked, "link to a folder"))
        for name in ("read-only", "read-only folder"):
            os.chmod(os.path.join(marked, name), 0o555)
        self.addCleanup(os.chmod, os.path.join(marked, "read-only folder"), 0o755)
        rows = flz(marked).stdout.decode("utf-8").splitlines()
        for name, letters in ((".hidden", "-H--A"), ("plain", "----A"), ("read-only", "R---A"),
                              ("folder", "---D-"), ("'read-only folder'", "R--D-"), ("'link to a folder'", "---D-L")):
            self.check(any(r.endswith(f"  {letters:8}  {name}") for r in rows), f"{name}: {letters}, rows {rows}")

    def test_errors(self):
        root = self.root
        run = flz("--json", "--without", "PluginRegisterClass", root)  # one NAME: root stays the FOLDER
        self.check(run.returncode == 2 and run.stderr and not run.stdout, f"no class: exit {run.returncode}, {run.stderr}")
        run = flz(root, plugin=os.path.join(root, "none.dll"))
        self.check(run.returncode == 2 and run.stderr, "no DLL: exit 2, said on stderr")

        missing = os.path.join(root, "no such folder")
        header, entries = self.listed(missing, status=1)
        self.check(header == {"folder": windows_path(missing), "ok": False, "count": 0} and not entries,
                   f"a missing folder: {header}")
        run = flz("--", "-h")  # a folder named -h, after the end of the options
        self.check(run.returncode == 1 and b"is not OK" in run.stderr, f"-- -h: exit {run.returncode}")

        for flag in ("-h", "--help"):
            run = flz(flag)
            self.check(run.returncode == 0 and b"Usage: ./run list" in run.stdout and b"--data-offset" in run.stdout
                       and not run.stderr, f"{flag}: exit {run.returncode}")
            for name in ["GetFolderItem", "RegisterPluginVersion", "PluginRegisterClass", "REALGetRBVersion",
                         "REALBuildString", "REALSetStringEncoding", "REALConvertString", "REALGetFontEncoding",
                         "REALUnlockString", "REALLockObject", "REALUnlockObject", "REALpathFromFolderItem",
                         "FolderItemFromPath", "REALLoadGlobalMethod"]:
                self.check(name.encode() in run.stdout, f"{flag} names {name}")
            self.check(re.search(rb"\n  --without NAME  +The host", run.stdout), f"{flag}: one NAME for each --without")
            wide = [line for line in run.stdout.splitlines() if len(line) > 80]
            self.check(not wide, f"{flag}: lines past 80 columns: {wide}")

        # Each a message naming the option and exit 64; none reaches the emulator.
        for bad, named in ((["--data-offset", "0xFFFFFFFF"], b"--data-offset"),
                           (["--data-offset", "0x7FFFFFFF"], b"--data-offset"),
                           (["--data-offset", "14"], b"--data-offset"),
                           (["--data-offset", "65540"], b"--data-offset"),
                           (["--data-offset", "12x"], b"--data-offset"),
                           (["--sort", "size"], b"--sort"), (["--repeat", "0"], b"--repeat"),
                           (["--repeat", "010"], b"--repeat"), (["--host-version", "inf"], b"--host-version"),
                           (["--host-version", "5.8", "--no-version"], b"--no-version"),
                           (["--without", "Nothing"], b"--without"),
                           (["--system-encoding", "0x100000000"], b"--system-encoding"),
                           (["--bogus"], b"--bogus"), ([root, root], root.encode()),
                           (["--host-version", "1000001"], b"--host-version"), (["--host-version", "-1"], b"--host-version"),
                           # Surrounding spaces, refused for every value alike.
                           (["--host-version", " 5"], b"--host-version"), (["--repeat", " 5"], b"--repeat"),
                           (["--data-offset", "12 "], b"--data-offset"), (["--sort", " creation"], b"--sort"),
                           (["--system-encoding", " 0x500"], b"--system-encoding"),
                           # The argument that is wrong, not the one after it, nor the --.
                           (["---json"], b"./run list: unknown option ---json\n"),
                           (["--", "first"], b"./run list: more than one FOLDER: first and " + root.encode() + b"\n"),
                           (["--without", "REALLockObject", "REALUnlockObject"],
                            b"./run list: more than one FOLDER: REALUnlockObject and " + root.encode() + b"\n")):
            run = flz(*bad, root)
            first = run.stderr.splitlines(keepends=True)[0] if run.stderr else b""
            self.check(run.returncode == 64 and first.startswith(b"./run list: ") and named in first and not run.stdout,
                       f"{bad}: exit {run.returncode}, {first}")
        run = flz("--data-offset", "65536", "--audit", root)
        self.check(run.returncode == 0, f"--data-offset 65536: exit {run.returncode} {run.stderr}")

        # An access violation, or the illegal instruction of a build that traps on
        # the null pointer first.
        # flz-list's own 70, recorded by its crash handler: one line.
        run = faulty("crash", root)
        self.check(run.returncode == 70 and re.fullmatch(rb"./run list: crashed: exception 0xC000(0005|001D) at \S+\n", run.stderr),
                   f"a crash in the plugin: exit {run.returncode}, {run.stderr}")
        run = faulty("overflow", root)
        self.check(run.returncode == 70 and re.fullmatch(rb"./run list: crashed: exception 0xC00000FD at \S+\n", run.stderr),
                   f"a stack overflow in the plugin: exit {run.returncode}, {run.stderr}")
        # A status flz-list did not choose is not passed on as its own.
        ended = b"./run list: the process ended with status %d (Wine could not start, or the plugin ended it)\n"
        run = faulty("exit", root)
        self.check(run.returncode == 70 and run.stderr.endswith(ended % 3), f"ExitProcess(3): exit {run.returncode}, {run.stderr}")
        run = subprocess.run(["bash", "-c", 'ulimit -v 1000000 && exec "$@"', "-", *command(root)],
                             capture_output=True, timeout=120)
        self.check(run.returncode == 70 and re.search(rb"the process ended with status \d+ \(Wine", run.stderr),
                   f"Wine without the memory to start: exit {run.returncode}, {run.stderr[-300:]}")

        # The limit is in UTF-16 units, whatever the locale counts.
        emoji = os.path.join(root, "\U0001F600" * 17000)  # 34,000 units
        accented = os.path.join(root, "\u00e9" * 20000)  # 20,000 units, 40,000 bytes
        for locale in ("C", "C.UTF-8"):
            env = dict(os.environ, LC_ALL=locale)
            for folder in (os.path.join(root, "x" * 33000), emoji):
                run = flz(folder, env=env)
                self.check(run.returncode == 64 and not run.stdout and re.fullmatch(
                    rb"./run list: the command line is \d+ UTF-16 units long; Windows passes at most 32766\n", run.stderr),
                    f"LC_ALL={locale}, a FOLDER too long: exit {run.returncode}, {run.stderr}")
            run = flz(accented, env=env)
            self.check(run.returncode == 1 and b"is not OK" in run.stderr,
                       f"LC_ALL={locale}, 20,000 \u00e9: exit {run.returncode}, {run.stderr[-300:]}")
            names = {e["name"] for e in lines_of(flz("--json", root, env=env))[1:]}
            self.check("日本語.txt" in names, f"LC_ALL={locale}: names read as UTF-8: {names}")

        # The limit counts the command line as Wine writes it: 17,000 quotes are 34,000 units.
        run = flz('"' * 17000)
        self.check(run.returncode == 64 and not run.stdout and re.fullmatch(
            rb"./run list: the command line is 34\d\d\d UTF-16 units long; Windows passes at most 32766\n", run.stderr),
            f"17,000 quotes: exit {run.returncode}, {run.stderr[-300:]}")
        # Up to the last unit: a FOLDER of quotes, spaces and a backslash before a quote, whose
        # names ".." takes back, lists the fixture at 32,766 units and is refused at 32,767.
        for limit, status in ((32766, 0), (32767, 64)):
            names = 'a\\' + '"' * 9000 + " "  # quoted already: each space more is one unit more
            names += " " * (limit - written_units(flz_arguments(os.path.join(root, names, "..", ".."))))
            folder = os.path.join(root, names, "..", "..")
            self.check(written_units(flz_arguments(folder)) == limit, f"{limit} units made")
            run = flz(folder)
            self.check(run.returncode == status and (status == 64) == (b"Windows passes at most 32766" in run.stderr)
                       and (status == 64 or b"plain.txt" in run.stdout),
                       f"a FOLDER of {limit} units as Wine writes it: exit {run.returncode}, {run.stderr[-300:]}")

    def test_paths(self):
        """FOLDER as the user named it: nothing of a name dropped, relative, long or in the \\\\.\\
        form; shown as one reading in the header and in the lines about folders not read."""
        base = os.path.join(os.path.dirname(self.root), "named")
        os.makedirs(os.path.join(base, "sub"))
        # The plain form drops a dot that ends any name and spaces that end the last one; the
        # folder must be named by a form the system reads as it stands.
        handed = {"q": windows_path(base) + "\\q", "q ": windows_path(base) + "\\q \\",
                  "q.": "\\\\?\\" + windows_path(base) + "\\q.", "q..": "\\\\?\\" + windows_path(base) + "\\q.."}
        for name in handed:
            os.mkdir(os.path.join(base, name))
            open(os.path.join(base, name, f"in [{name}]"), "wb").close()

        def lists(what, folder, own, form, cwd=None):
            run = flz("--json", *([folder] if folder else []), cwd=cwd)
            header, *entries = lines_of(run)
            self.check(run.returncode == 0 and header["ok"] and [e["name"] for e in entries] == [f"in [{own}]"],
                       f"{what}: exit {run.returncode}, {header}, {[e['name'] for e in entries]}")
            self.check(header["folder"] == form, f"{what}: handed over as {header['folder']!r}, not {form!r}")
            self.check(all(e["item"] == form.rstrip("\\") + "\\" + e["name"] for e in entries),
                       f"{what}: items {[e['item'] for e in entries]}")

        for name, form in handed.items():
            lists(f"[{name}]", os.path.join(base, name), name, form)
        lists("relative [./q ]", "./q ", "q ", handed["q "], cwd=base)
        lists("relative [sub/../q ]", "sub/../q ", "q ", handed["q "], cwd=base)
        lists("relative [q.]", "q.", "q.", handed["q."], cwd=base)
        lists("[sub/../q.] from the root", "/" + os.path.relpath(base, "/") + "/sub/../q.", "q.", handed["q."])
        # The current folder itself, which Wine's own current folder would name without its space or dot.
        lists("no FOLDER, in [q ]", None, "q ", handed["q "], cwd=os.path.join(base, "q "))
        lists("[.] in [q.]", ".", "q.", handed["q."], cwd=os.path.join(base, "q."))
        lists("[../q..] in [q.]", "../q..", "q..", handed["q.."], cwd=os.path.join(base, "q."))
        # A dot ends a name before the last, beside the name without it; a device name last.
        nested = os.path.join(base, "nested")
        for name in ("q", "q.", "q.."):
            os.makedirs(os.path.join(nested, name, "sub"))
            open(os.path.join(nested, name, "sub", f"in [{name} sub]"), "wb").close()
        os.mkdir(os.path.join(base, "CON"))
        open(os.path.join(base, "CON", "in [CON]"), "wb").close()
        for name in ("q.", "q.."):
            lists(f"[{name}/sub]", os.path.join(nested, name, "sub"), f"{name} sub",
                  "\\\\?\\" + windows_path(nested) + f"\\{name}\\sub")
        lists("[CON]", os.path.join(base, "CON"), "CON", windows_path(base) + "\\CON\\")
        # The system tidies a \\.\ path as a plain one: it is handed over by the same rules.
        device = "\\\\.\\" + windows_path(base)
        lists("[\\\\.\\...\\q.]", device + "\\q.", "q.", handed["q."])
        lists("[//./.../q.]", "//./" + windows_path(base).replace("\\", "/") + "/q.", "q.", handed["q."])
        lists("[\\\\.\\...\\q ]", device + "\\q ", "q ", device + "\\q \\")
        lists("[\\\\.\\...\\sub\\..\\q]", device + "\\sub\\..\\q", "q", device + "\\q")

        # The \\?\ form is read as it stands: its ".." is a name, and no folder has it.
        verbatim = "\\\\?\\" + windows_path(base) + "\\sub\\.."
        run = flz("--json", verbatim)
        header = lines_of(run)[0]
        self.check(run.returncode == 1 and header == {"folder": verbatim, "ok": False, "count": 0},
                   f"a \\\\?\\ FOLDER with '..': exit {run.returncode}, {header}")

        # 300 units ending in "q " (and in "q."), beside a "q" of their own.
        deep = os.path.join(base, "long")
        os.mkdir(deep)
        remaining = 300 - len(windows_path(deep)) - len("\\q ")
        while remaining > 0:  # names of at most 200 units, each after its separator
            units = min(200, remaining - 1)
            units -= remaining - 1 - units == 1
            deep = os.path.join(deep, "d" * units)
            remaining -= units + 1
        for name in ("q", "q ", "q."):
            os.makedirs(os.path.join(deep, name))
            open(os.path.join(deep, name, f"in [{name}]"), "wb").close()
        self.check(len(windows_path(os.path.join(deep, "q "))) == 300, "300 units")
        lists("300 units, [q ]", os.path.join(deep, "q "), "q ", windows_path(deep) + "\\q \\")
        lists("300 units, [q.]", os.path.join(deep, "q."), "q.", "\\\\?\\" + windows_path(deep) + "\\q.")

        # Shown as one reading each: no two folders print alike (an escape and a separator
        # both began with a backslash), and each printed form, a header's path or a row's
        # name, pasted into a shell as FOLDER lists its own folder.
        shown = os.path.join(base, "shown")
        pairs = ["q", "q ", " ", "bidi\u202eevil", os.path.join("bidi", "u{202e}evil"), "nl\nx",
                 os.path.join("nl", "nx"), "it's"]
        for k, name in enumerate(pairs):
            os.makedirs(os.path.join(shown, name))
            open(os.path.join(shown, name, f"in [{k}]"), "wb").close()

        def pasted(form, cwd=None):  # flz-list --json FORM, through a shell
            run = subprocess.run(["bash", "-c", 'exec "$@" --json ' + form, "-", *command()], capture_output=True,
                                 timeout=500, cwd=cwd)
            return lines_of(run) if run.returncode in (0, 1) else [{"exit": run.returncode, "stderr": run.stderr[-300:]}]

        # (Wine opens no path with a newline in it: that folder's list is not OK, its path the same.)
        readable = lambda name: "\n" not in name
        headers = {}
        for k, name in enumerate(pairs):
            path = os.path.join(shown, name)
            form = windows_path(path) + ("\\" if name.endswith(" ") else "")
            row = flz(path).stdout.decode("utf-8").split("\n")[0]
            said = re.fullmatch(r"Folder: (.*)   OK: (true   Count: 1|false   Count: 0)", row)
            headers[name] = said[1] if said else row
            header, *entries = pasted(headers[name])
            self.check(header.get("folder") == form and header.get("ok") == readable(name) and
                       [e["name"] for e in entries] == [f"in [{k}]"] * readable(name),
                       f"[{name}]: its header {row!r} pasted back lists {header}, {entries[:1]}")
        self.check(len(set(headers.values())) == len(pairs), f"the headers differ: {headers}")
        rows = table_rows(flz(shown).stdout.decode("utf-8").splitlines())
        self.check(sorted(name for _, name, _ in rows) == sorted(os.listdir(shown)), f"the rows read back: {rows}")
        for _, name, form in rows:
            header, *entries = pasted(form, cwd=shown)
            self.check(header.get("folder") == windows_path(os.path.join(shown, name)) + ("\\" if name.endswith(" ") else "")
                       and header.get("ok") == readable(name), f"[{name}]: its row's {form} pasted back lists {header}")

        def read_path(said, before, after):  # the path a message names, as a shell reads it
            text = said.decode("utf-8")
            ok = text.startswith(before) and text.endswith(after)
            return read_back([text[len(before):len(text) - len(after)]]) if ok else None

        missing = os.path.join(base, "two\nlines\u202e")
        run = flz(missing)
        self.check(run.returncode == 1 and read_path(run.stderr, "./run list: the list of ", " is not OK: no such folder, "
                   "not a folder, or it cannot be read\n") == [windows_path(missing)], f"a missing folder: {run.stderr}")
        self.check(read_path(run.stdout.split(b"\n")[0], "Folder: ", "   OK: false   Count: 0") == [windows_path(missing)],
                   f"its header: {run.stdout[:200]}")
        # A sub-folder not read, below a name that begins with a space.
        spaced = os.path.join(base, " spaced")
        os.makedirs(os.path.join(spaced, "locked", "inside"))
        run = faulty("unreadable", "--recursive", spaced)
        self.check(run.returncode == 1 and read_path(run.stderr, "./run list: cannot read ", "\n") ==
                   [windows_path(spaced) + "\\locked"], f"cannot read: {run.stderr}")
        # The plugin's own path, in the line that says it did not load.
        run = flz(base, plugin=os.path.join(base, "no\nsuch.dll"))
        self.check(run.returncode == 2 and b"\n" not in run.stderr[:-1] and b"'$'\\n''such.dll'" in run.stderr,
                   f"a plugin not loaded: {run.stderr}")


if __name__ == "__main__":
    result = unittest.TextTestRunner(verbosity=2).run(Cli("test_" + CASE))
    sys.exit(0 if result.wasSuccessful() else 1)
