"""Picking: select all and none, the origin filter and the sort order, read back through the dump's
selection count and the order of the batch the selection starts; and through the window, read over
the accessibility bus: drag-to-pick after the list changed, what the rows, the pick bar and the shrink
toggle tell a screen reader."""

import os
import re
import subprocess
import time

from desktop_bus import DesktopBus
from kbl_e2e import App, POLL, SCAN_WAIT, WINDOW_WAIT, Failure, check, ok, scanned


def selected(dump):
    return int(re.search(r"^selected=(\d+) ", dump.text, re.MULTILINE).group(1))


def check_select_all_and_filter(app, worth):
    dump = app.dump()
    check(selected(dump) == worth, "after the scan the %d videos worth converting are picked, not %d"
          % (worth, selected(dump)))

    app.send("selectall")
    dump = app.dump()
    check(selected(dump) == 0, "select-all with every video picked picks none: %d left" % selected(dump))
    check(dump.items == [], "picking starts no batch")

    app.send("filter camera", "selectall")
    cameras = selected(app.dump())
    check(0 < cameras < worth, "select-all under the camera filter picks the camera videos only: %d of %d"
          % (cameras, worth))
    app.send("filter whatsapp", "selectall")
    chats = selected(app.dump()) - cameras
    check(0 < chats < worth - cameras, "select-all under the WhatsApp filter adds the WhatsApp videos, keeping "
          "the camera ones: %d more" % chats)
    app.send("selectall")
    check(selected(app.dump()) == cameras, "select-none under a filter unpicks only the videos it shows")

    # An unknown word clears the filter: select-all then picks every video.
    app.send("filter everything", "selectall")
    check(selected(app.dump()) == worth, "with the filter cleared select-all picks all %d videos" % worth)
    app.send("sort oldest", "sort biggestFile")
    check(selected(app.dump()) == worth, "a new order keeps the selection")
    app.send("selectall")
    check(selected(app.dump()) == 0, "select-all over a fully picked list picks none")
    ok("select-all picks %d videos, %d under the camera filter and %d more under WhatsApp" % (worth, cameras, chats))


def showing(elements):
    return [e for e in elements if "showing" in e["states"]]


def rows(bus, app):
    """The rows the window shows, top to bottom: (open button, pick mark) pairs, paired by height."""
    shown = showing(bus.elements(app))
    marks = sorted((e for e in shown if e["name"] in ("Picked", "Not picked")), key=lambda e: e["box"][1])
    opens = [e for e in shown if e["description"] == "Opens Compare"]
    pairs = []
    for mark in marks:
        middle = mark["box"][1] + mark["box"][3] / 2
        beside = [o for o in opens if o["box"][1] <= middle < o["box"][1] + o["box"][3]]
        check(len(beside) == 1, "one row at height %d, not %d: %s" % (middle, len(beside), [mark] + beside))
        pairs.append((beside[0], mark))
    return pairs, shown


def wait_for_rows(bus, app, what, condition):
    deadline = time.monotonic() + WINDOW_WAIT
    while True:
        pairs, shown = rows(bus, app)
        if condition(pairs):
            return pairs, shown
        if time.monotonic() > deadline:
            raise Failure("the window does not show %s: %s" % (what, [m["name"] for _, m in pairs]))
        time.sleep(POLL)


def middle(element):
    x, y, width, height = element["box"]
    return x + width // 2, y + height // 2


def drag(start, end):
    """Presses at start, holds past the 0.35 s that arm a run, then drags to end and lets go."""
    x, y = start
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1"], check=True)
    time.sleep(0.6)
    steps = 12
    for step in range(1, steps + 1):
        subprocess.run(["xdotool", "mousemove", str(x + (end[0] - x) * step // steps),
                        str(y + (end[1] - y) * step // steps)], check=True)
        time.sleep(0.03)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def convert_states(shown):
    convert = [e for e in shown if e["name"] == "Convert" and e["role"] == "push button"]
    check(len(convert) == 1, "the pick bar shows one Convert: %s" % convert)
    return convert[0]["states"]


def check_drag_after_a_limit_change(app, bus):
    """After the limit goes to 1.5 GB and back, Select none and a run from the second row to the fifth
    picks exactly those four; no row left over from before the change shows or is announced."""
    worth = app.dump().worth
    app.send("route pick", "limit 1500")
    app.wait_until(lambda d: d.worth < worth, "the 1.5 GB list", WINDOW_WAIT)
    # The list lays out its fewer rows before it grows again.
    wait_for_rows(bus, app, "the 1.5 GB list", lambda p: len(p) >= 5)
    app.send("limit 200")
    dump = app.wait_until(lambda d: d.scan == "done", "the 200 MB list", SCAN_WAIT)
    app.send("selectall")
    dump = app.wait_until(lambda d: selected(d) == 0, "Select none", WINDOW_WAIT)
    pairs, shown = wait_for_rows(bus, app, "every row unpicked",
                                 lambda p: len(p) >= 5 and all(m["name"] == "Not picked" for _, m in p))
    places = [m["box"][1] for _, m in pairs]
    check(len(places) == len(set(places)), "no two rows show at one place: %s" % places)
    check("enabled" not in convert_states(shown) and "sensitive" not in convert_states(shown),
          "with nothing picked Convert is announced disabled: %s" % convert_states(shown))

    drag(middle(pairs[1][0]), middle(pairs[4][0]))
    dump = app.wait_until(lambda d: selected(d) == 4, "the four rows of the run picked", WINDOW_WAIT)
    check(dump.route == "pick", "the run opened nothing: %s" % dump.route)
    pairs, shown = wait_for_rows(bus, app, "the run's rows picked",
                                 lambda p: [m["name"] for _, m in p[:6]]
                                 == ["Not picked"] + ["Picked"] * 4 + ["Not picked"])
    check("enabled" in convert_states(shown), "with videos picked Convert is announced enabled: %s"
          % convert_states(shown))
    ok("after limit 1500 and 200, Select none and a drag from the second row to the fifth pick exactly those 4;"
       " Convert is announced disabled with none picked (%s)" % ("phone" if "-KBLPhone" in app.arguments else "desktop"))

    # Each row names its sizes once: in its open button, not again in a label.
    for button, _ in pairs:
        new_size = button["name"].rsplit(" to ", 1)[1]
        check(new_size.startswith("about "), "a row's name ends with its new size: %s" % button["name"])
        labels = [e for e in shown if e["name"] == new_size and e is not button]
        check(not labels, "the new size %r is told once, not also by %s" % (new_size, labels))
    ok("every row tells its sizes once: %s" % pairs[0][0]["name"])

    # A filter that leaves nothing: no pick mark shows, none is left over from the rows before.
    app.send("filter camera", "limit 100000")
    app.wait_until(lambda d: d.worth == 0, "nothing worth converting", WINDOW_WAIT)
    wait_for_rows(bus, app, "no rows", lambda p: not p)
    app.send("filter all", "limit 200")
    app.wait_until(lambda d: d.scan == "done" and d.worth > 0, "the 200 MB list again", SCAN_WAIT)
    ok("an empty camera list shows and announces no pick mark")


def check_shrink_toggle(app, bus):
    """The sheet's shrink toggle is a check box named with its figure, checked once it is on."""
    app.send("shrink off", "sheetall")

    def shrink_toggle():
        toggles = [e for e in showing(bus.elements(app)) if e["name"].startswith("Shrink 4K to 1080p")]
        return toggles[0] if len(toggles) == 1 else None

    deadline = time.monotonic() + WINDOW_WAIT
    while not shrink_toggle():
        if time.monotonic() > deadline:
            raise Failure("the sheet shows no shrink toggle")
        time.sleep(POLL)
    toggle = shrink_toggle()
    check(re.fullmatch(r"Shrink 4K to 1080p, Frees about \S+ \S+ more", toggle["name"]),
          "the shrink toggle is named with its figure: %r" % toggle["name"])
    check(toggle["role"] == "check box" and toggle["description"] == "" and "checked" not in toggle["states"],
          "the shrink toggle is an unchecked check box, with no state in words: %s" % toggle)
    bus.press(app, toggle["name"])
    deadline = time.monotonic() + WINDOW_WAIT
    while "checked" not in shrink_toggle()["states"]:
        if time.monotonic() > deadline:
            raise Failure("the pressed shrink toggle is not announced checked: %s" % shrink_toggle())
        time.sleep(POLL)
    app.send("closesheet")
    ok("the shrink toggle is the check box %r, checked once pressed" % toggle["name"])


def check_window(work, track, phone):
    bus = DesktopBus(os.path.join(work, "bus"))
    try:
        app = track(App(os.path.join(work, "phone" if phone else "window"), ["-KBLPhone"] if phone else []))
        app.env.update(bus.app_environment())
        app.launch()
        scanned(app)
        check_drag_after_a_limit_change(app, bus)
        if not phone:
            check_shrink_toggle(app, bus)
        app.quit()
    finally:
        bus.stop()


def batch_order(work, track, sort):
    """The videos of a batch started from the WhatsApp videos picked under `sort`."""
    app = track(App(os.path.join(work, "sort-" + sort)))
    app.launch()
    scanned(app)
    app.send("selectall", "filter whatsapp", "selectall", "filter all", "sort " + sort, "sheet", "start")
    dump = app.wait_until(lambda d: d.items, "the batch to start", WINDOW_WAIT)
    check(dump.route == "converting", "starting shows the converting screen, not %s" % dump.route)
    check(len(dump.items) == selected(dump), "the batch holds the %d picked videos: %s" % (selected(dump), dump.names()))
    app.quit()
    return dump.names()


def run(work, track):
    app = track(App(os.path.join(work, "pick")))
    app.launch()
    worth = scanned(app).worth
    check_select_all_and_filter(app, worth)
    app.quit()

    by_file = batch_order(work, track, "biggestFile")
    by_date = batch_order(work, track, "oldest")
    check(len(by_file) > 1 and sorted(by_file) == sorted(by_date),
          "both orders start a batch of the same videos: %s, %s" % (by_file, by_date))
    check(by_file != by_date, "the sort order is the batch's order: %s" % by_file)
    ok("the batch follows the sort order: %s by file size, %s by date" % (by_file, by_date))

    check_window(work, track, phone=False)
    check_window(work, track, phone=True)
