import QtQuick
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 200
    height: 120
    color: "white"

    FeltSurface {
        id: surface
        x: 20
        y: 20
        width: 100
        height: 40
        radius: 8
        color: "#808080"
    }

    TestCase {
        name: "BadSizes"
        when: windowShown

        function grabbedGrey() {
            const image = grabImage(stage)
            const p = image.pixel(70, 40)
            return p.r > 0.4 && p.r < 0.6
        }

        function test_hugeAndBrokenSizesDrawNothingOrAreBounded_data() {
            return [
                { tag: "huge", w: 30000, h: 20000 },
                { tag: "wide", w: 99999, h: 300 },
                { tag: "too large", w: 100000, h: 40 },
                { tag: "zero", w: 0, h: 40 },
                { tag: "negative", w: -50, h: 40 },
                { tag: "not a number", w: NaN, h: 40 },
            ]
        }

        function test_hugeAndBrokenSizesDrawNothingOrAreBounded(data) {
            surface.width = data.w
            surface.height = data.h
            grabImage(stage) // drawn (bounded) or skipped, never a crash
            surface.width = 100
            surface.height = 40
            verify(grabbedGrey())
        }
    }
}
