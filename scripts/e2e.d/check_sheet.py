"""The before-starting sheet: what is chosen on it is what the batch runs with, Start starts one
batch however often it comes, and snapshots of the sheet and of the settings sheet in both looks
and appearances (name-look-appearance.png in each run's work folder, for looking at)."""

import json
import os
import re
import time

from kbl_e2e import App, Failure, BATCH_WAIT, POLL, WINDOW_WAIT, check, ok, png_pixels, scanned, wait_for_file


def saved_batch(app):
    """The engine's batch as it saved it (settings, items, identity), or None."""
    path = os.path.join(app.state, "demo", "queue.json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def selected(dump):
    return int(re.search(r"^selected=(\d+) ", dump.text, re.M).group(1))


def snap_when_still(app, name):
    """Snapshots the window until two in a row are the same picture; answers the last one's pixels."""
    shots = iter(range(1000))
    deadline = time.monotonic() + WINDOW_WAIT
    previous = previous_path = None
    while True:
        path = os.path.join(app.work, "%s-%d.png" % (name, next(shots)))
        app.send("snap " + path)
        wait_for_file(app, path)
        pixels = png_pixels(path)
        if pixels == previous:
            os.replace(path, os.path.join(app.work, name + ".png"))
            os.remove(previous_path)
            return pixels
        if previous is not None:
            os.remove(previous_path)
        previous_path = path
        if time.monotonic() > deadline:
            raise Failure("the window kept changing while snapping %s" % name)
        previous = pixels
        time.sleep(POLL)


def snap_every_look(app, name):
    """name-<look>-<appearance>.png for both looks and appearances; ends in the minimal light look."""
    for look in ("minimal", "funky"):
        for appearance in ("light", "dark"):
            app.send("theme " + look, appearance)
            snap_when_still(app, "%s-%s-%s" % (name, look, appearance))
    app.send("theme minimal", "light")


def check_choices_reach_the_batch(app):
    home = snap_when_still(app, "home")
    picked = selected(app.dump())
    check(picked > 0, "the scan picks the videos worth converting")
    app.send("sheet")
    check(snap_when_still(app, "sheet") != home, "sheet shows the before-starting sheet over the window")
    snap_every_look(app, "sheet")

    app.send("quality smallest", "shrink on", "originals delete", "speed gentle")
    snap_when_still(app, "sheet-chosen")
    app.send("start")
    dump = app.wait_until(lambda d: d.items, "the batch to start", WINDOW_WAIT)
    check(dump.route == "converting", "start shows the converting screen, not %s" % dump.route)
    check(len(dump.items) == picked, "the batch holds the %d picked videos: %s" % (picked, dump.names()))
    batch = saved_batch(app)
    check(batch is not None, "the started batch is saved")
    expected = {"quality": "smallest", "shrink4K": True, "speed": "gentle", "heat": "normal",
                "originals": "deleteAfterCheck"}
    check(batch["settings"] == expected, "the batch runs with the sheet's choices: %s" % batch["settings"])
    ok("the sheet's quality, shrink, originals and speed are the batch's settings")


def check_start_is_single_shot(app):
    worth = scanned(app).worth
    # Two starts in the same poll, before the engine's first pass.
    app.send("sheetall", "start", "start")
    dump = app.wait_until(lambda d: d.items, "the batch to start", WINDOW_WAIT)
    check(dump.route == "converting", "start shows the converting screen, not %s" % dump.route)
    names = dump.names()
    check(len(names) == worth, "one batch of the %d videos worth converting: %s" % (worth, names))
    first = saved_batch(app)["batchID"]

    # And again while it runs: nothing changes.
    app.send("start")
    app.send("sheetall", "start")

    def same_batch(d):
        check(d.names() == names, "the batch keeps its videos: %s" % d.names())
        check(saved_batch(app)["batchID"] == first, "the batch keeps its identity")
        return d.phase == "finished"

    last = app.wait_until(same_batch, "the batch to finish", BATCH_WAIT)
    check(all(state in ("done", "kept") for state in last.states()), "every video is done or kept once")
    ok("sheetall and start twice started one batch of %d videos, which ran to its end" % worth)


def run(work, track):
    first = track(App(os.path.join(work, "choices")))
    first.launch()
    scanned(first)
    check_choices_reach_the_batch(first)
    first.quit()

    second = track(App(os.path.join(work, "once")))
    second.launch()
    check_start_is_single_shot(second)
    # The settings sheet, with its speed and originals choices.
    second.send("settings")
    snap_every_look(second, "settings")
    second.send("settings off")
    second.quit()
