"""The window, snapshots, settings, a whole batch, a quit in the middle of a batch with a relaunch,
and the phone preview window."""

import json
import os
import re
import subprocess
import time

from kbl_e2e import (App, Dump, Failure, POLL, WINDOW_WAIT, BATCH_WAIT, check, ok, png_pixels, png_size,
                     scanned, start_batch, wait_for_file)


def check_window_and_snapshot(app):
    with open(app.control + ".wid", encoding="utf-8") as f:
        wid = f.read()
    check(re.fullmatch(r"[1-9][0-9]*", wid) is not None, "the window-number file holds an X11 window id: %r" % wid)
    name = subprocess.run(["xprop", "-id", wid, "WM_NAME"], capture_output=True, text=True).stdout
    check('"Kobalin"' in name, "window %s is named Kobalin: %s" % (wid, name.strip()))
    ok("window %s is named Kobalin" % wid)

    shot = os.path.join(app.work, "shot-3x.png")
    app.send("size 1000x700", "snap3x " + shot)
    wait_for_file(app, shot)
    size = png_size(shot)
    check(size == (3000, 2100), "size 1000x700 then snap3x gives 3000x2100 pixels, not %dx%d" % size)
    ok("snap3x after size 1000x700 is 3000x2100")


def check_phone_preview(app, height):
    """The phone preview's window content is the phone: 440 points wide and `height` high."""
    shot = os.path.join(app.work, "phone.png")
    shot3x = os.path.join(app.work, "phone-3x.png")
    app.send("snap " + shot, "snap3x " + shot3x)
    wait_for_file(app, shot)
    wait_for_file(app, shot3x)
    width, whole = png_size(shot)
    check(width == 440 and whole >= height, "snap of the phone preview is 440 wide and holds its %d points: %dx%d"
          % (height, width, whole))
    size = png_size(shot3x)
    check(size == (3 * 440, 3 * height), "snap3x of the phone preview is %dx%d, not %dx%d"
          % ((3 * 440, 3 * height) + size))
    ok("the phone preview of -KBLPhoneHeight %d shows %dx%d pixels at 3x" % ((height,) + size))


def check_settings(app):
    """`settings` puts the settings sheet over the window; `settings off` takes it away again."""
    shots = iter(range(1000))

    def snap():
        path = os.path.join(app.work, "settings-%d.png" % next(shots))
        app.send("snap " + path)
        wait_for_file(app, path)
        return png_pixels(path)

    def settle(what):
        """Snapshots until two in a row agree: the sheet's fade is over."""
        deadline = time.monotonic() + WINDOW_WAIT
        last = snap()
        while True:
            time.sleep(POLL)
            current = snap()
            if current == last:
                return current
            if time.monotonic() > deadline:
                raise Failure("the window kept changing after %s" % what)
            last = current

    before = settle("the scan")
    app.send("settings")
    opened = settle("settings")
    check(opened != before, "settings shows the settings sheet over the window")
    app.send("settings off")
    closed = settle("settings off")
    check(closed == before, "settings off takes the settings sheet away")
    ok("settings opens and closes the settings sheet")


def check_whole_batch(app):
    names = start_batch(app).names()
    dump = app.wait_until(lambda d: d.phase == "finished", "the batch to finish", BATCH_WAIT)
    check(dump.names() == names, "the batch keeps its videos in order")
    check(all(state in ("done", "kept") for state in dump.states()), "every video is done or kept")
    app.wait_until(lambda d: d.route == "done", "the done screen", WINDOW_WAIT)
    ok("a batch of %d videos ran to its end on the done screen" % len(names))


def check_quit_and_resume(app):
    names = start_batch(app).names()
    app.wait_until(lambda d: "done" in d.states() and "converting" in d.states(),
                   "a video done and the next converting", BATCH_WAIT)
    # The dump and the quit run in the same poll: the dump shows the batch as the quit found it.
    at_quit_path = app.control + ".dump"
    if os.path.exists(at_quit_path):
        os.remove(at_quit_path)
    app.send("dump", "quit")
    code = app.process.wait(timeout=WINDOW_WAIT)
    check(code == 0, "the application quit with status %d" % code)
    with open(at_quit_path, encoding="utf-8") as f:
        at_quit = Dump(f.read()).states()
    interrupted = [i for i, state in enumerate(at_quit) if state == "converting"]
    finished_before = [i for i, state in enumerate(at_quit) if state in ("done", "kept")]
    check(len(interrupted) <= 1, "at most one video converts at a time: %s" % at_quit)
    if interrupted:
        ok("quit while %s was converting, with %d finished before it" % (names[interrupted[0]], len(finished_before)))
    else:
        ok("quit between two videos, with %d finished" % len(finished_before))

    # What the next launch resumes: the saved batch puts the interrupted video back to waiting.
    with open(os.path.join(app.state, "demo", "queue.json"), encoding="utf-8") as f:
        saved = [item["state"] for item in json.load(f)["items"]]
    expected = ["waiting" if state == "converting" else state for state in at_quit]
    check(saved == expected, "the saved batch is the batch at the quit with its conversion undone: %s" % saved)

    def keeps_earlier_results(dump):
        check(dump.names() == names, "the relaunch keeps every video of the batch in order")
        for i in finished_before:
            check(dump.states()[i] == at_quit[i], "%s is never converted again" % names[i])

    def finished(dump):
        keeps_earlier_results(dump)
        return dump.phase == "finished"

    app.launch()
    last = app.wait_until(finished, "the resumed batch to finish", BATCH_WAIT)
    check(all(state in ("done", "kept") for state in last.states()), "every video is done or kept")
    ok("after the relaunch the batch went on to its end")


def run(work, track):
    first = track(App(os.path.join(work, "first")))
    first.launch()
    check_window_and_snapshot(first)
    scanned(first)
    check_settings(first)
    check_whole_batch(first)
    first.quit()

    second = track(App(os.path.join(work, "second")))
    second.launch()
    scanned(second)
    check_quit_and_resume(second)
    second.quit()

    phone = track(App(os.path.join(work, "phone"), ["-KBLPhone", "-KBLPhoneHeight", "800"]))
    phone.launch()
    scanned(phone)
    check_phone_preview(phone, 800)
    phone.quit()
