"""A private session bus for one check, with what the window reaches on it: the accessibility bus,
read through the distribution's Python (python3-gi, gir1.2-atspi-2.0) to find texts, states and
where the controls are, which are clicked (and keys pressed) with xdotool, and a stand-in
for the desktop portal's folder chooser that answers with folders the check names."""

import json
import os
import signal
import subprocess
import sys
import time

from kbl_e2e import Failure, POLL, WINDOW_WAIT

# The distribution's Python, which has the GObject bindings.
SYSTEM_PYTHON = "/usr/bin/python3"

# Walks the accessible elements of one process, depth first. With a name, prints the screen
# rectangle of the first showing element of that name (exit 3 when none shows); else lists
# [role, name, showing].
ACCESSIBILITY = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

pid, wanted = int(sys.argv[1]), sys.argv[2] if len(sys.argv) > 2 else None
out = []
def walk(node, depth):
    if node is None or depth > 80:
        return False
    try:
        showing = node.get_state_set().contains(Atspi.StateType.SHOWING)
        name = node.get_name() or ""
        if wanted is not None:
            if showing and name == wanted:
                box = node.get_extents(Atspi.CoordType.SCREEN)
                print(json.dumps([box.x, box.y, box.width, box.height]))
                return True
        else:
            out.append([node.get_role_name(), name, showing])
        for i in range(node.get_child_count()):
            if walk(node.get_child_at_index(i), depth + 1):
                return True
    except Exception:
        pass
    return False

desktop = Atspi.get_desktop(0)
found = False
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is not None and app.get_process_id() == pid:
            found = walk(app, 0) or found
    except Exception:
        pass
if wanted is not None:
    sys.exit(0 if found else 3)
print(json.dumps(out))
"""

# Every accessible element of one process, depth first, as {"role", "name", "description", "states",
# "showing", "focused", "box", "dialogs"}: the role's name, the state names, the screen rectangle
# [x, y, width, height] and the names of the dialogs holding it, outermost first.
ELEMENTS = r"""
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

pid = int(sys.argv[1])
out = []
def walk(node, depth, dialogs):
    if node is None or depth > 80:
        return
    try:
        states = node.get_state_set()
        box = node.get_extents(Atspi.CoordType.SCREEN)
        role, name = node.get_role_name(), node.get_name() or ""
        out.append({"role": role, "name": name, "description": node.get_description() or "",
                    "states": [s.value_nick for s in states.get_states()],
                    "showing": states.contains(Atspi.StateType.SHOWING),
                    "focused": states.contains(Atspi.StateType.FOCUSED),
                    "box": [box.x, box.y, box.width, box.height], "dialogs": dialogs})
        inner = dialogs + [name] if role == "dialog" else dialogs
        for i in range(node.get_child_count()):
            walk(node.get_child_at_index(i), depth + 1, inner)
    except Exception:
        pass

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is not None and app.get_process_id() == pid:
            walk(app, 0, [])
    except Exception:
        pass
print(json.dumps(out))
"""

# Owns the portal's name and answers FileChooser.OpenFile: each call is logged as a JSON line
# {"parent_window", "title", "current_folder"}, and the request's Response carries the folder read
# from the answer file at that moment (an empty file cancels).
PORTAL = r"""
import json, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

answer_path, log_path = sys.argv[1], sys.argv[2]
XML = '''<node><interface name="org.freedesktop.portal.FileChooser">
<method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
</interface></node>'''

def on_call(conn, sender, path, interface, method, params, invocation):
    parent, title, options = params.unpack()
    token = options.get("handle_token", "request")
    request = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    start = bytes(options.get("current_folder", b"")).rstrip(b"\0").decode()
    with open(log_path, "a") as log:
        log.write(json.dumps({"parent_window": parent, "title": title, "current_folder": start}) + "\n")
    invocation.return_value(GLib.Variant("(o)", (request,)))
    with open(answer_path) as f:
        folder = f.read().strip()
    def respond():
        if folder:
            answer = (0, {"uris": GLib.Variant("as", [GLib.filename_to_uri(folder, None)])})
        else:
            answer = (1, {})
        conn.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                         GLib.Variant("(ua{sv})", answer))
        return False
    GLib.timeout_add(50, respond)

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(XML)
bus.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], on_call, None, None)
loop = GLib.MainLoop()
def owned(*_):
    print("ready", flush=True)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, owned,
                               lambda *_: loop.quit())
loop.run()
"""


class DesktopBus:
    """A private session bus; the accessibility bus is started on it when the window first asks."""

    def __init__(self, work):
        self.work = work
        os.makedirs(work, exist_ok=True)
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.address, self.pid = out[0], int(out[1])
        self.portal = None

    def app_environment(self):
        """What an application needs to reach this bus and speak to the accessibility bus on it."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1", "NO_AT_BRIDGE": "0"}

    def _run(self, *arguments):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        return subprocess.run([SYSTEM_PYTHON, "-c"] + list(arguments), env=env, capture_output=True, text=True,
                              timeout=WINDOW_WAIT)

    # ---- the accessibility tree of a running application

    def shown_elements(self, app):
        """[role, name] of every showing element that has a name."""
        result = self._run(ACCESSIBILITY, str(app.process.pid))
        if result.returncode != 0:
            raise Failure("reading the accessibility tree failed: %s" % result.stderr.strip())
        return [[role, name] for role, name, showing in json.loads(result.stdout) if showing and name]

    def shown_texts(self, app):
        return [name for _, name in self.shown_elements(app)]

    def elements(self, app):
        """Every element of the window with its states and screen rectangle (ELEMENTS), once the window
        has reached the accessibility bus."""
        deadline = time.monotonic() + WINDOW_WAIT
        while True:
            result = self._run(ELEMENTS, str(app.process.pid))
            if result.returncode != 0:
                raise Failure("reading the accessibility tree failed: %s" % result.stderr.strip())
            found = json.loads(result.stdout)
            if found:
                return found
            if not app.alive() or time.monotonic() > deadline:
                raise Failure("the window never reached the accessibility bus")
            time.sleep(POLL)

    def wait_for_texts(self, app, wanted, what):
        """Reads the window until every wanted text shows; answers what showed."""
        deadline = time.monotonic() + WINDOW_WAIT
        while True:
            texts = self.shown_texts(app)
            missing = [t for t in wanted if t not in texts]
            if not missing:
                return texts
            if not app.alive() or time.monotonic() > deadline:
                raise Failure("the window does not show %s: missing %s among %s" % (what, missing, texts))
            time.sleep(POLL)

    def wait_until_gone(self, app, text, what):
        deadline = time.monotonic() + WINDOW_WAIT
        while text in self.shown_texts(app):
            if not app.alive() or time.monotonic() > deadline:
                raise Failure("gave up waiting for %s" % what)
            time.sleep(POLL)

    def press(self, app, name):
        """Clicks the middle of the showing control of that accessible name, once it shows."""
        deadline = time.monotonic() + WINDOW_WAIT
        while True:
            result = self._run(ACCESSIBILITY, str(app.process.pid), name)
            if result.returncode == 0:
                x, y, width, height = json.loads(result.stdout)
                subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"],
                               check=True)
                return
            if result.returncode != 3:
                raise Failure("pressing %r failed: %s" % (name, result.stderr.strip()))
            if not app.alive() or time.monotonic() > deadline:
                raise Failure("no control named %r shows; the window shows %s" % (name, self.shown_texts(app)))
            time.sleep(POLL)

    def key(self, app, name):
        """Presses one key (an X key name, "Tab", "shift+Tab", "Escape") in the application's window."""
        with open(app.control + ".wid", encoding="utf-8") as f:
            wid = f.read().strip()
        subprocess.run(["xdotool", "windowfocus", "--sync", wid, "key", "--clearmodifiers", name], check=True,
                       timeout=WINDOW_WAIT)

    # ---- the folder chooser

    def start_portal(self):
        self.portal_answer = os.path.join(self.work, "portal-answer")
        self.portal_log = os.path.join(self.work, "portal-calls")
        open(self.portal_answer, "w").close()
        open(self.portal_log, "w").close()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.portal = subprocess.Popen([SYSTEM_PYTHON, "-c", PORTAL, self.portal_answer, self.portal_log], env=env,
                                       stdout=subprocess.PIPE, stderr=sys.stderr, text=True)
        if self.portal.stdout.readline().strip() != "ready":
            raise Failure("the stand-in folder chooser did not start")

    def answer_folder(self, folder):
        with open(self.portal_answer, "w") as f:
            f.write(folder)

    def chooser_calls(self):
        with open(self.portal_log) as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        if self.portal is not None and self.portal.poll() is None:
            self.portal.kill()
            self.portal.wait()
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
