"""The home column of the demonstration library, read through the accessibility bus: it shows the
figures the dump gives (videos worth converting, what they free, the compact ones, all found), and
`limit` changes them, down to the card that has nothing to offer. Home is snapped in both looks
and both appearances."""

import os

from desktop_bus import DesktopBus
from kbl_e2e import App, WINDOW_WAIT, check, ok, png_size, scanned, wait_for_file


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
    return bus.wait_for_texts(app, wanted, "the figures of the dump at %s" % limit)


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
    bus = DesktopBus(os.path.join(work, "bus"))
    try:
        app = track(App(os.path.join(work, "home")))
        app.env.update(bus.app_environment())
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
        bus.wait_for_texts(app, ["Nothing over 100 GB worth converting.", "Try 1 GB.", "0 MB"],
                       "the card with nothing to offer")
        ok("limit 100000 shows nothing worth converting and offers 1 GB")

        at_limit(app, 200)
        snap_looks(app)
        app.quit()
    finally:
        bus.stop()
