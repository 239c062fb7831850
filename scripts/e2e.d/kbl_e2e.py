"""What the end-to-end checks share: one run of the application, its status dumps, PNG reading.

Environment: KBL_BUILD_DIR (default "build"), the build folder holding Kobalin/kobalin.
"""

import os
import re
import struct
import subprocess
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP = os.path.join(ROOT, os.environ.get("KBL_BUILD_DIR", "build"), "Kobalin", "kobalin")

# Waits guard against a hang; none of them is a speed check.
WINDOW_WAIT = 60
SCAN_WAIT = 120
BATCH_WAIT = 600
POLL = 0.3


class Failure(Exception):
    pass


def parse_entries(text):
    """The bracketed list of quoted entries of the dump's third line, unescaped."""
    simple = {"\\": "\\", '"': '"', "'": "'", "0": "\0", "n": "\n", "r": "\r", "t": "\t"}
    entries = []
    for quoted in re.findall(r'"((?:[^"\\]|\\.)*)"', text):
        out = []
        i = 0
        while i < len(quoted):
            c = quoted[i]
            if c == "\\" and quoted[i + 1] in simple:
                out.append(simple[quoted[i + 1]])
                i += 2
            elif c == "\\" and quoted[i + 1] == "u":
                end = quoted.index("}", i)
                out.append(chr(int(quoted[i + 3:end], 16)))
                i = end + 1
            else:
                out.append(c)
                i += 1
        name, state, reason = "".join(out).split(":", 2)
        entries.append((name, state, reason))
    return entries


class Dump:
    LINE1 = re.compile(r"route=(\S+) phase=(.*) scan=(\S+) found=(\d+)$")
    LINE2 = re.compile(r"worth=(\d+) compact=(\d+) freeable=(\S+ \S+)$")
    LINE3 = re.compile(r"selected=(\d+) items=(\[.*\])$")

    def __init__(self, text):
        self.text = text
        lines = text.split("\n")
        if len(lines) != 4 or text.endswith("\n"):
            raise Failure("a dump has four lines and no final line feed: %r" % text)
        first, second, third = (p.match(l) for p, l in zip((self.LINE1, self.LINE2, self.LINE3), lines))
        if not (first and second and third and lines[3].startswith("saved=")):
            raise Failure("unreadable dump: %r" % text)
        self.route, self.phase, self.scan, found = first.groups()
        self.found = int(found)
        self.worth = int(second.group(1))
        self.compact = int(second.group(2))
        self.freeable = second.group(3)
        self.items = parse_entries(third.group(2))

    def names(self):
        return [name for name, _, _ in self.items]

    def states(self):
        """By position: names repeat in the demonstration library."""
        return [state for _, state, _ in self.items]


class App:
    """One run of the application on a work folder; several runs may share it. `demo` False runs
    on the libraries the arguments give (-KBLFolders) instead of the demonstration library."""

    def __init__(self, work, arguments=(), demo=True):
        self.work = work
        self.demo = demo
        self.arguments = list(arguments)
        self.control = os.path.join(work, "control")
        self.state = os.path.join(work, "state")
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "QT_QUICK_BACKEND": "software",
            "KBL_APPEARANCE": "light",
            "KBL_REDUCE_MOTION": "1",
            "LANG": "en_GB.UTF-8",
            "LC_ALL": "en_GB.UTF-8",
        })
        self.process = None
        self.runs = 0

    def launch(self):
        for stale in (self.control, self.control + ".wid", self.control + ".dump"):
            if os.path.exists(stale):
                os.remove(stale)
        self.runs += 1
        self.log = os.path.join(self.work, "run%d.log" % self.runs)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(
                [APP] + (["-KBLDemo"] if self.demo else []) + ["-KBLState", self.state, "-KBLControl", self.control]
                + self.arguments,
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        # The application makes the control file as its window shows: lines written before would be lost.
        self.wait_until(lambda: os.path.exists(self.control), "the control file", WINDOW_WAIT, dumps=False)
        # The window number appears with the first poll after the window shows.
        self.wait_until(lambda: os.path.exists(self.control + ".wid"), "the window-number file", WINDOW_WAIT,
                        dumps=False)

    def send(self, *lines):
        with open(self.control, "a", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def dump(self):
        path = self.control + ".dump"
        if os.path.exists(path):
            os.remove(path)
        self.send("dump")
        deadline = time.monotonic() + WINDOW_WAIT
        while not os.path.exists(path):
            if not self.alive():
                raise Failure("the application ended before writing a dump")
            if time.monotonic() > deadline:
                raise Failure("no dump was written")
            time.sleep(POLL / 3)
        with open(path, encoding="utf-8") as f:
            return Dump(f.read())

    def wait_until(self, predicate, what, seconds, dumps=True):
        deadline = time.monotonic() + seconds
        last = None
        while True:
            if not self.alive():
                raise Failure("the application ended while waiting for %s" % what)
            last = self.dump() if dumps else None
            if predicate(last) if dumps else predicate():
                return last
            if time.monotonic() > deadline:
                raise Failure("gave up waiting for %s; last dump:\n%s" % (what, last.text if last else "-"))
            time.sleep(POLL)

    def quit(self):
        self.send("quit")
        try:
            code = self.process.wait(timeout=WINDOW_WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the application did not quit")
        if code != 0:
            raise Failure("the application quit with status %d" % code)

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure("%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def png_pixels(path):
    """The image data of a PNG, still filtered: two snapshots of one picture give the same bytes."""
    with open(path, "rb") as f:
        data = f.read()
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            chunks.append(data[at + 8:at + 8 + length])
        at += 12 + length
    return zlib.decompress(b"".join(chunks))


def wait_for_file(app, path):
    deadline = time.monotonic() + WINDOW_WAIT
    while not os.path.exists(path):
        if not app.alive() or time.monotonic() > deadline:
            raise Failure("%s was not written" % path)
        time.sleep(POLL)


def ok(text):
    print("e2e: ok: " + text, flush=True)


def check(condition, text):
    if not condition:
        raise Failure(text)


def scanned(app):
    dump = app.wait_until(lambda d: d.scan == "done", "the scan of the demonstration library", SCAN_WAIT)
    check(dump.found > 0 and dump.worth > 0, "the demonstration library offers videos worth converting")
    return dump


def start_batch(app):
    """Starts a batch of every video worth converting; answers its first dump."""
    app.send("sheetall", "start")
    dump = app.wait_until(lambda d: d.items, "the batch to start", WINDOW_WAIT)
    check(dump.route == "converting", "starting a batch shows the converting screen, not %s" % dump.route)
    return dump
