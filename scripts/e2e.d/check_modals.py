"""The sheets over the window, read over the accessibility bus. In the phone layout (-KBLPhone) the
settings and compare sheets fit the 440-point window: each is a dialog named by its title, and its
way out (Close, Back), its title and the compare screen's main button lie inside the window and the
sheet, in both looks; a click on the way out closes the sheet. On the desktop the open before-starting sheet keeps the keyboard: it starts on
the sheet's first control, Tab and Shift+Tab presses go round its controls and never reach the
screens behind the scrim, and Escape closes it and gives the focus back to the chip that had it.
Snapshots of the phone sheets (name-look-appearance.png in each run's work folder, for looking at)."""

import os
import time

from check_compare import snap
from check_sheet import selected, snap_every_look
from desktop_bus import DesktopBus
from kbl_e2e import App, Failure, POLL, WINDOW_WAIT, check, ok, scanned


def inside(box, outer):
    x, y, w, h = box
    ox, oy, ow, oh = outer
    return w > 0 and h > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def window_box(elements):
    frames = [e["box"] for e in elements if e["role"] == "frame" and e["name"] == "Kobalin"]
    check(len(frames) == 1, "one window named Kobalin: %s" % frames)
    return frames[0]


def showing_dialog(elements, title):
    found = [e for e in elements if e["role"] == "dialog" and e["name"] == title and e["showing"]]
    return found[0] if found else None


def wait_for(bus, app, predicate, what):
    """Reads the window until predicate(elements) holds; answers those elements."""
    deadline = time.monotonic() + WINDOW_WAIT
    while True:
        elements = bus.elements(app)
        if predicate(elements):
            return elements
        if not app.alive() or time.monotonic() > deadline:
            shown = [(e["role"], e["name"]) for e in elements if e["showing"]]
            raise Failure("gave up waiting for %s; the window shows %s" % (what, shown))
        time.sleep(POLL)


def focused(elements):
    """The element with the keyboard focus: (its name, the dialogs holding it), or None."""
    found = [e for e in elements if e["focused"] and e["role"] not in ("frame", "window", "application")]
    return (found[-1]["name"], found[-1]["dialogs"]) if found else None


def check_sheet_fits(bus, app, title, parts, look):
    """The dialog of that title shows inside the window, and so does each (role, name) of parts,
    within the dialog."""
    elements = wait_for(bus, app, lambda es: showing_dialog(es, title) is not None, "the %s sheet" % title)
    window = window_box(elements)
    sheet = showing_dialog(elements, title)["box"]
    check(inside(sheet, window), "%s: the %s sheet %s lies inside the window %s" % (look, title, sheet, window))
    for role, name in parts:
        found = [e for e in elements if e["role"] == role and e["name"] == name and title in e["dialogs"]]
        check(len(found) == 1, "%s: the %s sheet holds one %s %r: %s" % (look, title, role, name, found))
        box = found[0]["box"]
        check(inside(box, sheet), "%s: %r %s lies inside the %s sheet %s" % (look, name, box, title, sheet))
    ok("%s: the %s sheet %s fits the window %s with %s inside it"
       % (look, title, sheet, window, ", ".join(name for _, name in parts)))


def check_phone_sheets(bus, app):
    for command, title, way_out, parts in (
        ("settings", "Settings", "Close", [("heading", "Settings")]),
        ("compare", "Compare", "Back", [("heading", "Compare"), ("push button", "Convert this video")]),
    ):
        parts = [("push button", way_out)] + parts
        app.send(command)
        for look in ("minimal", "funky"):
            app.send("theme " + look)
            check_sheet_fits(bus, app, title, parts, "phone, " + look)
        if command == "compare":
            # Its spinners keep turning while the samples are made: no still picture to wait for.
            for look in ("minimal", "funky"):
                for appearance in ("light", "dark"):
                    app.send("theme " + look, appearance)
                    time.sleep(1)
                    snap(app, "phone-compare-%s-%s.png" % (look, appearance))
            app.send("theme minimal", "light")
        else:
            snap_every_look(app, "phone-" + title.lower())
        # Its way out is a click away.
        bus.press(app, way_out)
        wait_for(bus, app, lambda es: showing_dialog(es, title) is None, "%s to close the %s sheet" % (way_out, title))
        ok("a click on %s closed the %s sheet" % (way_out, title))


def check_flap_keeps_the_keyboard(bus, app):
    # The keyboard on a size chip of the home column, as a person tabbing through the window.
    chip = "500 MB"
    for _ in range(60):
        if (focused(bus.elements(app)) or ("", []))[0] == chip:
            break
        bus.key(app, "Tab")
    else:
        raise Failure("Tab never reached the %s chip" % chip)
    before = app.dump()

    app.send("sheet")
    count = selected(before)
    title = "Convert %d video%s" % (count, "" if count == 1 else "s")

    def first_control(elements):
        sheet = showing_dialog(elements, title)
        now = focused(elements)
        return sheet is not None and now is not None and title in now[1]

    elements = wait_for(bus, app, first_control, "the keyboard on the sheet's first control")
    names = [focused(elements)[0]]
    check(names[0].startswith("Looks the same"), "the sheet opens on its first control, not %r" % names[0])
    for key in ["Tab"] * 16 + ["shift+Tab"] * 3:
        bus.key(app, key)
        now = focused(bus.elements(app))
        check(now is not None and title in now[1], "after %s the keyboard is still in the sheet: %s" % (key, now))
        names.append(now[0])
    round_trip = names[1:names.index(names[0], 1) + 1] if names[0] in names[1:] else []
    check(round_trip, "Tab goes round the sheet's controls back to the first: %s" % names)
    ok("16 Tab and 3 Shift+Tab presses stayed in the sheet, going round its %d controls" % len(round_trip))

    bus.key(app, "Escape")
    elements = wait_for(bus, app, lambda es: showing_dialog(es, title) is None, "Escape to close the sheet")
    check((focused(elements) or ("", []))[0] == chip, "the keyboard is back on %s: %s" % (chip, focused(elements)))
    after = app.dump()
    check(after.worth == before.worth and after.freeable == before.freeable,
          "the list behind the sheet is as it was: %s, not %s" % (after.text, before.text))
    ok("Escape closed the sheet and gave the keyboard back to the %s chip" % chip)


def run(work, track):
    bus = DesktopBus(os.path.join(work, "bus"))
    try:
        phone = track(App(os.path.join(work, "phone"), ["-KBLPhone", "-KBLPhoneHeight", "800"]))
        phone.env.update(bus.app_environment())
        phone.launch()
        scanned(phone)
        check_phone_sheets(bus, phone)
        phone.quit()

        desktop = track(App(os.path.join(work, "desktop")))
        desktop.env.update(bus.app_environment())
        desktop.launch()
        scanned(desktop)
        check_flap_keeps_the_keyboard(bus, desktop)
        desktop.quit()
    finally:
        bus.stop()
