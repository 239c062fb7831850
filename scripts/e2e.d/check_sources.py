"""The "Look in" panel of the window on the person's own folders: its add button and quick-add chip
go through the desktop's folder chooser (a stand-in on a private bus answers), tied to the window,
as does the File menu's Ctrl+O; its remove buttons take a folder away, and each change shows in the
next scan."""

import os
import subprocess

from desktop_bus import DesktopBus
from kbl_e2e import App, SCAN_WAIT, check, ok


def make_clip(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:d=1:r=10",
                    "-c:v", "libx264", "-pix_fmt", "yuv420p", path], check=True)


def scan_finds(app, count, what):
    return app.wait_until(lambda d: d.scan == "done" and d.found == count, what, SCAN_WAIT)


def run(work, track):
    bus = DesktopBus(os.path.join(work, "bus"))
    try:
        bus.start_portal()
        app = track(App(os.path.join(work, "own"), ["-KBLSkipIntro", "-KBLNoPhotos", "-KBLMinBytes", "1"], demo=False))
        home = app.env["HOME"]
        clips = os.path.join(home, "clips")
        movies = os.path.join(home, "Videos")
        make_clip(os.path.join(clips, "beach.mp4"))
        make_clip(os.path.join(clips, "party.mp4"))
        make_clip(os.path.join(movies, "garden.mp4"))
        os.makedirs(app.env["XDG_CONFIG_HOME"], exist_ok=True)
        with open(os.path.join(app.env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
            f.write('XDG_VIDEOS_DIR="$HOME/Videos"\n')
        app.env.update(bus.app_environment())
        app.launch()
        scan_finds(app, 0, "the first scan, with no folder")

        # The add button opens the chooser with no starting folder; the folder it answers is scanned.
        bus.answer_folder(clips)
        bus.press(app, "Add folder…")
        scan_finds(app, 2, "the scan of the added folder")
        calls = bus.chooser_calls()
        check(len(calls) == 1 and calls[0]["current_folder"] == "", "the add button asks once, from nowhere: %s" % calls)
        with open(app.control + ".wid", encoding="utf-8") as f:
            handle = "x11:%x" % int(f.read())
        check(calls[0]["parent_window"] == handle, "the chooser is tied to window %s: %s" % (handle, calls))
        bus.wait_for_texts(app, ["clips", "Remove clips"], "the added folder's row")
        ok("Add folder… asked the chooser over window %s, added %s and the next scan found its 2 videos"
           % (handle, clips))

        # Ctrl+O, the File menu's Add Folder…, asks the same way; a cancelled chooser changes nothing.
        bus.answer_folder("")
        subprocess.run(["xdotool", "key", "ctrl+o"], check=True)
        app.wait_until(lambda d: len(bus.chooser_calls()) == 2, "the chooser asked by Ctrl+O", SCAN_WAIT)
        calls = bus.chooser_calls()
        check(calls[1]["parent_window"] == handle and calls[1]["current_folder"] == "",
              "Ctrl+O asks from nowhere over the window: %s" % calls)
        scan_finds(app, 2, "the folders as they were after the cancelled chooser")
        ok("Ctrl+O opened the chooser over window %s; cancelling it left the folders alone" % handle)

        # The Movies chip opens the chooser in the videos folder; once listed its chip is gone.
        bus.answer_folder(movies)
        bus.press(app, "+ Movies")
        scan_finds(app, 3, "the scan with the videos folder")
        calls = bus.chooser_calls()
        check(len(calls) == 3 and calls[2]["current_folder"] == movies, "the chip starts in %s: %s" % (movies, calls))
        texts = bus.wait_for_texts(app, ["Videos", "Remove Videos", "+ Downloads"], "the videos folder's row")
        check("+ Movies" not in texts, "the Movies chip is gone once its folder is listed: %s" % texts)
        ok("+ Movies added the videos folder and the next scan found 3 videos")

        # Removing a folder through its row: the next scan no longer sees its videos.
        bus.press(app, "Remove clips")
        scan_finds(app, 1, "the scan without the removed folder")
        bus.press(app, "Remove Videos")
        scan_finds(app, 0, "the scan with no folder left")
        bus.wait_for_texts(app, ["+ Movies"], "the Movies chip back")
        ok("removing both folders through their rows left the next scans with 1, then 0 videos")
        app.quit()
    finally:
        bus.stop()
