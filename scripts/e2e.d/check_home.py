"""The home column of the demonstration library, read through the accessibility bus: it shows the
figures the dump gives (videos worth converting, what they free, the compact ones, all found), and
`limit` changes them, down to the card that has nothing to offer. Snapshots of home in both looks
and both appearances are left in the work folder."""

import json
import os
import signal
import subprocess
import time

from kbl_e2e import App, Failure, POLL, WINDOW_WAIT, check, ok, png_size, scanned, wait_for_file

# The distribution's Python, which has the GObject bindings (python3-gi, gir1.2-atspi-2.0).
SYSTEM_PYTHON = "/usr/bin/python3"

# Lists the accessible elements of one process, depth first: [role, name, showing].
READER = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

out = []
def walk(node, depth):
    if node is None or depth > 80:
        return
    try:
        showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
        out.append([node.get_role_name(), node.get_name() or "", showing])
        for i in range(node.get_child_count()):
            walk(node.get_child_at_index(i), depth + 1)
    except Exception:
        pass

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is not None and app.get_process_id() == int(sys.argv[1]):
            walk(app, 0)
    except Exception:
        pass
print(json.dumps(out))
"""


class SessionBus:
    """A private session bus; the accessibility bus is started on it when first asked for."""

    def __init__(self):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.address, self.pid = out[0], int(out[1])

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def shown_texts(app, bus):
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
    result = subprocess.run([SYSTEM_PYTHON, "-c", READER, str(app.process.pid)], env=env,
                            capture_output=True, text=True, timeout=WINDOW_WAIT)
    if result.returncode != 0:
        raise Failure("reading the accessibility tree failed: %s" % result.stderr.strip())
    return [name for _, name, showing in json.loads(result.stdout) if showing and name]


def wait_for_texts(app, bus, wanted, what):
    """Reads the window until every wanted text shows; answers what showed."""
    deadline = time.monotonic() + WINDOW_WAIT
    while True:
        texts = shown_texts(app, bus)
        missing = [t for t in wanted if t not in texts]
        if not missing:
            return texts
        if not app.alive() or time.monotonic() > deadline:
            raise Failure("home does not show %s: missing %s among %s" % (what, missing, texts))
        time.sleep(POLL)


def videos(n):
    return "%d video%s" % (n, "" if n == 1 else "s")


def at_limit(app, megabytes):
    """Sets the limit; the control file's lines run in order, so the next finished scan's dump has it."""
    app.send("limit %d" % megabytes)
    return app.wait_until(lambda d: d.scan == "done", "the figures of a %d MB limit" % megabytes, WINDOW_WAIT)


def compact_note(count, limit):
    return "%d more %s over %s %s already compact. Leaving them alone." % (
        count, "video" if count == 1 else "videos", limit, "is" if count == 1 else "are")


def figures(app, bus, dump, limit):
    """Home shows the dump's videos worth converting, what they free and the compact ones."""
    wanted = ["from %s over %s" % (videos(dump.worth), limit), dump.freeable]
    if dump.compact:
        wanted.append(compact_note(dump.compact, limit))
    return wait_for_texts(app, bus, wanted, "the figures of the dump at %s" % limit)


def snap_looks(app):
    shots = []
    for look in ("minimal", "funky"):
        for appearance in ("light", "dark"):
            path = os.path.join(app.work, "home-%s-%s.png" % (look, appearance))
            app.send("theme " + look, appearance, "snap " + path)
            wait_for_file(app, path)
            check(png_size(path)[0] > 0, "%s is a picture" % path)
            shots.append(path)
    app.send("theme minimal", "light")
    ok("home snapped in both looks and appearances: %s" % ", ".join(os.path.basename(p) for p in shots))


def run(work, track):
    bus = SessionBus()
    try:
        app = track(App(os.path.join(work, "home")))
        app.env.update({"DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                        "QT_ACCESSIBILITY": "1", "NO_AT_BRIDGE": "0"})
        app.launch()
        dump = scanned(app)

        # At the default limit of 200 MB.
        texts = figures(app, bus, dump, "200 MB")
        check("Look at videos bigger than" in texts, "home shows the size chips: %s" % texts)
        # The storage bar speaks one sentence, starting with the demonstration disk's size.
        check(any(t.startswith("128 GB computer. ") for t in texts), "home names the 128 GB disk: %s" % texts)
        ok("home shows %s over 200 MB freeing %s, with %d compact" % (videos(dump.worth), dump.freeable,
                                                                        dump.compact))

        # At 50 MB, the scan floor, every video found is either worth converting or compact.
        low = at_limit(app, 50)
        check(low.worth + low.compact == low.found,
              "at the scan floor every found video is counted: %d + %d != %d" % (low.worth, low.compact, low.found))
        figures(app, bus, low, "50 MB")
        ok("limit 50 shows %s of the %d found, freeing %s" % (videos(low.worth), low.found, low.freeable))

        # At 1 GB fewer videos count.
        high = at_limit(app, 1000)
        check(0 < high.worth < low.worth and high.freeable != low.freeable,
              "a 1 GB limit leaves fewer videos worth converting: %s" % high.text)
        figures(app, bus, high, "1 GB")
        ok("limit 1000 shows %s freeing %s" % (videos(high.worth), high.freeable))

        # Above every video: nothing to convert, and a smaller size to try.
        none = at_limit(app, 100000)
        check(none.worth == 0 and none.freeable == "0 MB", "nothing is worth converting over 100 GB: %s" % none.text)
        wait_for_texts(app, bus, ["Nothing over 100 GB worth converting.", "Try 1 GB.", "0 MB"],
                       "the card with nothing to offer")
        ok("limit 100000 shows nothing worth converting and offers 1 GB")

        at_limit(app, 200)
        snap_looks(app)
        app.quit()
    finally:
        bus.stop()
