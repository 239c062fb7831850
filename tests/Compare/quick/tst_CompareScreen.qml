import QtQuick
import QtTest
import Kobalin.UI

TestCase {
    id: test
    name: "CompareScreen"
    when: windowShown
    width: 720
    height: 1000
    visible: true

    // Long enough for real conversions of tiny clips on a busy machine; no speed is checked.
    readonly property int slow: 120000

    Component {
        id: screenComponent
        CompareScreen { width: 680 }
    }
    SignalSpy { id: haptics; target: Haptics; signalName: "performed" }

    function video(title) {
        const all = AppModel.allItems
        for (let i = 0; i < all.length; ++i)
            if (all[i].title === title)
                return all[i]
        return null
    }

    function initTestCase() {
        AppModel.requestScan()
        tryVerify(() => video("eight") !== null && video("two") !== null, slow, "the scan finds both clips")
    }

    // A screen as the root's loader makes it: the video, then fromSheet, handed over once the
    // screen exists.
    function open(title, fromSheet) {
        const screen = createTemporaryObject(screenComponent, test)
        screen.item = video(title)
        screen.fromSheet = fromSheet === true
        return screen
    }
    function part(screen, name) {
        const found = findChild(screen, name)
        verify(found !== null, name)
        return found
    }
    function allSamples(screen) {
        const model = part(screen, "compareModel")
        tryVerify(() => !model.loading && Object.keys(model.clips).length === 3, slow, "every sample is made")
        return model
    }
    // Presses the slider at a fraction of its track, as a person does to jump to a time.
    function scrubTo(screen, fraction) {
        const slider = part(screen, "frameSlider")
        const x = slider.leftPadding + fraction * slider.availableWidth
        mousePress(slider, x, slider.height / 2)
        verify(screen.scrubbing, "scrubbing while the slider is held")
        mouseRelease(slider, x, slider.height / 2)
        verify(!screen.scrubbing)
        return slider.value
    }
    // The view shows the picture at its time: the last frame starting no later than time + 0.02 s.
    // Every clip here runs at 30 frames a second from 0, and so does every sample.
    function showsItsTime(view) {
        const expected = Math.max(0, Math.floor((view.time + 0.02) * 30 + 1e-6)) / 30
        return view.frameTime >= 0 && Math.abs(view.frameTime - expected) < 1e-3
    }

    function test_opensOnTheVideoAndShowsItsTitleAndSize() {
        const screen = open("eight")
        const model = part(screen, "compareModel")
        // Nothing is ready yet: every row waits, and a tap on one changes nothing.
        const smallest = part(screen, "quality-smallest")
        verify(!smallest.enabled)
        mouseClick(smallest)
        compare(model.quality, "looksTheSame")

        const eight = video("eight")
        verify(eight.fileBytes > 0)
        compare(part(screen, "subtitle").text, "eight \u00B7 240p")
        compare(part(screen, "originalTag").text, "Original \u00B7 " + model.bytesText(eight.fileBytes))
        verify(part(screen, "originalTag").text !== "Original \u00B7 0 MB")
        compare(part(screen, "waitingText").text, "Making 5-second samples\u2026")

        allSamples(screen)
        compare(model.start, 1.5)
        compare(model.clipSeconds, 5)
        compare(part(screen, "frameSlider").to, 5)
        for (const q of ["looksTheSame", "smaller", "smallest"])
            verify(part(screen, "quality-" + q).enabled, q)
        compare(part(screen, "originalView").source, model.original)
        compare(part(screen, "hevcView").source, model.clips.looksTheSame)
        verify(!part(screen, "waitingText").visible)
    }

    function test_scrubPausesOnTheChosenTimeAndPlayResumesFromIt() {
        const screen = open("eight")
        const model = allSamples(screen)
        tryVerify(() => screen.scrub > 0.2, slow, "playback moves the scrubber")

        const value = scrubTo(screen, 0.6)
        fuzzyCompare(value, 3, 0.2)
        verify(!screen.playing, "a scrub pauses")
        compare(screen.scrub, value)
        const original = part(screen, "originalView")
        const hevc = part(screen, "hevcView")
        fuzzyCompare(original.time, model.start + value, 1e-9)
        fuzzyCompare(hevc.time, value + model.clipOffset.looksTheSame, 1e-9)
        tryVerify(() => showsItsTime(original) && showsItsTime(hevc), slow, "both views show the scrubbed time")
        compare(part(screen, "playButton").Accessible.name, "Play")

        // Paused: the clock and the scrubber stand still.
        wait(300)
        compare(screen.scrub, value)
        fuzzyCompare(original.time, model.start + value, 1e-9)

        let lowest = 5
        const watch = () => { lowest = Math.min(lowest, screen.scrub) }
        screen.scrubChanged.connect(watch)
        mouseClick(part(screen, "playButton"))
        verify(screen.playing)
        tryVerify(() => screen.scrub > value + 0.3, slow, "playback goes on from the scrubbed time")
        screen.scrubChanged.disconnect(watch)
        verify(lowest >= value - 0.06, "resumed from " + value + ", not from the start: " + lowest)
    }

    function test_aVideoShorterThanTheStretchLoopsAtItsLength() {
        const screen = open("two")
        const model = allSamples(screen)
        compare(model.clipSeconds, 2)
        compare(model.start, 0)
        compare(part(screen, "frameSlider").to, 2)

        const hevc = part(screen, "hevcView")
        const original = part(screen, "originalView")
        let highest = 0
        let looped = false
        const watch = () => {
            verify(original.time >= model.start && original.time < model.start + 2, "the original stays in the stretch")
            if (screen.scrub > 1.5)
                highest = Math.max(highest, screen.scrub)
            else if (highest > 1.5 && screen.scrub < 0.5)
                looped = true
        }
        screen.scrubChanged.connect(watch)
        tryVerify(() => looped, slow, "the scrubber runs to the end and starts again")
        screen.scrubChanged.disconnect(watch)
        verify(screen.playing, "the loop keeps playing")
        verify(highest < 2)
        // After the loop both pictures run from the start of the stretch again.
        tryVerify(() => hevc.time < 1 && showsItsTime(hevc) && showsItsTime(original), slow)
    }

    function test_switchingQualityReplacesOnlyTheSampleAndKeepsTheTime() {
        const screen = open("eight")
        const model = allSamples(screen)
        const original = part(screen, "originalView")
        const hevc = part(screen, "hevcView")
        const value = scrubTo(screen, 0.4)
        tryVerify(() => showsItsTime(original) && showsItsTime(hevc), slow)
        const originalSource = original.source
        const originalFrames = original.framesShown
        const felt = haptics.count

        mouseClick(part(screen, "quality-smallest"))
        compare(model.quality, "smallest")
        compare(haptics.count, felt + 1, "a quality change is felt")
        compare(hevc.source, model.clips.smallest)
        compare(original.source, originalSource)
        compare(screen.scrub, value, "the time is kept")
        fuzzyCompare(hevc.time, value + model.clipOffset.smallest, 1e-9)
        tryVerify(() => hevc.frameTime >= 0 && showsItsTime(hevc), slow, "the new sample shows the same time")
        compare(original.framesShown, originalFrames, "the original is not loaded again")

        // The button hands back the quality shown now, whatever was first chosen.
        const button = part(screen, "useButton")
        compare(button.title, "Convert this video")
        const used = []
        screen.used.connect(q => used.push(q))
        mouseClick(button)
        compare(used, ["smallest"])
    }

    function test_fromTheSheetTheSheetsQualityComesFirstAndTheButtonNamesIt() {
        const settings = AppModel.sheetSettings
        const before = settings.quality
        settings.quality = "smallest"
        AppModel.sheetSettings = settings
        const screen = open("two", true)
        const model = part(screen, "compareModel")
        const made = []
        model.clipsChanged.connect(() => {
            for (const q of Object.keys(model.clips))
                if (made.indexOf(q) < 0)
                    made.push(q)
        })
        tryVerify(() => made.length > 0, slow, "a first sample is made")
        compare(made[0], "smallest")
        compare(model.quality, "smallest")
        compare(part(screen, "useButton").title, "Use \u201CSmallest\u201D")
        compare(part(screen, "hevcView").source, model.clips.smallest)
        settings.quality = before
        AppModel.sheetSettings = settings
    }

    function test_closingTheScreenStopsTheSamplesAndRemovesTheirFolder() {
        const screen = open("eight")
        const model = part(screen, "compareModel")
        tryVerify(() => model.clips.looksTheSame !== undefined, slow, "the first sample is made")
        verify(model.loading, "the other samples are still being made")
        const made = files.compareFiles()
        verify(made.length >= 2, made)
        screen.destroy()
        tryVerify(() => files.compareFiles().length === 0, slow, "the samples go with the screen")
    }
}
