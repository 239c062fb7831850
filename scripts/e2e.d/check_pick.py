"""Picking: select all and none, the origin filter and the sort order, read back through the dump's
selection count and the order of the batch the selection starts."""

import os
import re

from kbl_e2e import App, WINDOW_WAIT, check, ok, scanned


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
