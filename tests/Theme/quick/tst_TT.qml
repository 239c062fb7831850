import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 400
    height: 200

    TT {
        id: minimal
        theme: Theme.make(ThemeKind.Minimal, false)
        text: "Saved 2.4 GB"
        size: 15
        weight: ThemeWeight.Semibold
    }
    TT {
        id: plain
        theme: Theme.make(ThemeKind.Minimal, false)
        text: "Saved 2.4 GB"
        size: 15
        weight: ThemeWeight.Semibold
        plain: true
    }
    TT {
        id: funky
        theme: Theme.make(ThemeKind.Funky, true)
        text: "Saved 2.4 GB"
        size: 15
        weight: ThemeWeight.Semibold
    }
    TT {
        id: unbound
        text: "12 videos"
    }
    // How components read the environment: their own theme property, bound by default.
    Item {
        id: reader
        property appTheme theme: Theme.current
        readonly property color background: theme.bg(Tint.Sheet)
        readonly property color thread: theme.felt.threadCoral
    }
    Component {
        id: ttComponent
        TT {}
    }
    TextMetrics {
        id: words
        font: Theme.make(ThemeKind.Minimal).font(15, ThemeWeight.Semibold)
        text: "Saved "
    }
    TextMetrics {
        id: number
        font: Theme.make(ThemeKind.Minimal).mono(15, ThemeWeight.Semibold)
        text: "2.4 GB"
    }
    TextMetrics {
        id: numberInWordFont
        font: Theme.make(ThemeKind.Minimal).font(15, ThemeWeight.Semibold)
        text: "2.4 GB"
    }

    TestCase {
        name: "TT"
        when: windowShown

        function test_minimalSetsTheNumberRunInTheNumberFont() {
            const runs = minimal.runs()
            compare(runs.length, 2)
            compare(runs[0].text, "Saved ")
            compare(runs[0].face, "Rubik-SemiBold")
            compare(runs[0].size, 15)
            compare(runs[1].text, "2.4 GB")
            compare(runs[1].face, "JetBrainsMono-SemiBold")
            fuzzyCompare(runs[1].size, 13.8, 1e-9)
            compare(runs[1].family, "JetBrains Mono")
            // The laid-out text is as wide as the words in Rubik plus the number in JetBrains Mono.
            fuzzyCompare(minimal.implicitWidth, words.advanceWidth + number.advanceWidth, 1)
            verify(Math.abs(number.advanceWidth - numberInWordFont.advanceWidth) > 2)
            fuzzyCompare(plain.implicitWidth, words.advanceWidth + numberInWordFont.advanceWidth, 1)
            compare(minimal.resolvedColor, Theme.make(ThemeKind.Minimal, false).mini.ink)
        }

        function test_plainAndFunkyAreOneRun() {
            compare(plain.runs().length, 1)
            compare(plain.runs()[0].face, "Rubik-SemiBold")
            const runs = funky.runs()
            compare(runs.length, 1)
            compare(runs[0].family, "Figtree Tabular")
            compare(funky.resolvedColor, Theme.make(ThemeKind.Funky, true).felt.ink)
        }

        function test_followsTheEnvironmentUnlessGivenATheme() {
            compare(unbound.theme.kind, ThemeKind.Minimal)
            compare(unbound.Accessible.name, "12 videos")
            Theme.kind = ThemeKind.Funky
            compare(unbound.theme.kind, ThemeKind.Funky)
            compare(unbound.runs()[0].family, "Figtree Tabular")
            compare(minimal.theme.kind, ThemeKind.Minimal)
            Theme.kind = ThemeKind.Minimal
            compare(unbound.runs().length, 2)
        }

        function test_componentsReadTheirThemeProperty() {
            compare(reader.background, Qt.color("#F8F0D3"))
            compare(reader.thread, Qt.color("#DD7A61"))
            Theme.kind = ThemeKind.Funky
            compare(reader.background, Qt.color("#F4ECDC"))
            Theme.kind = ThemeKind.Minimal
            reader.theme = Theme.make(ThemeKind.Minimal, true)
            compare(reader.background, Qt.color("#151C17"))
            compare(reader.thread, Qt.color("#E0947F"))
        }

        function test_rendersInk() {
            const item = createTemporaryObject(ttComponent, stage, { text: "88 MB", size: 30, color: "black" })
            verify(item)
            waitForRendering(item)
            const image = grabImage(item)
            let dark = 0
            for (let x = 0; x < image.width; ++x)
                for (let y = 0; y < image.height; ++y)
                    if (image.pixel(x, y).r < 0.5 && image.pixel(x, y).a > 0.5)
                        ++dark
            verify(dark > 40, "dark pixels: " + dark)
        }
    }
}
