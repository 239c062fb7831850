import QtQuick
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 240
    height: 200
    color: "white"

    FeltSurface {
        id: surface
        x: 40
        y: 30
        width: 120
        height: 50
        radius: 14
        color: "#808080"
    }

    FeltRoundedFrame {
        id: frame
        x: 40
        y: 120
        radius: 10
        color: "#EEC0B8"
        Item {
            width: 80
            height: 36
        }
    }

    TestCase {
        name: "FeltSurface"
        when: windowShown

        function test_shadowsReachOutsideTheItem() {
            const image = grabImage(stage)
            // The felt itself, then its soft and ambient shadows below its bounds (y 80 on).
            verify(image.pixel(100, 55).r > 0.45 && image.pixel(100, 55).r < 0.55)
            verify(image.pixel(100, 83).r < 0.95)
            verify(image.pixel(100, 92).r < 0.99)
            verify(image.pixel(100, 20).r > 0.98) // only a trace of the ambient shadow above
        }

        function test_followsTheThemeUnlessGivenOne() {
            Theme.kind = ThemeKind.Funky
            verify(surface.theme.isFunky)
            Theme.kind = ThemeKind.Minimal
            verify(surface.theme.isMinimal)
            surface.theme = Theme.make(ThemeKind.Funky, true)
            Theme.kind = ThemeKind.Funky
            Theme.kind = ThemeKind.Minimal
            verify(surface.theme.isFunky && surface.theme.dark)
        }

        function test_frameTakesItsContentsSize() {
            compare(frame.width, 80)
            compare(frame.height, 36)
            const image = grabImage(stage)
            const inside = image.pixel(80, 138)
            verify(inside.r > 0.8 && inside.g < 0.85) // rose felt behind the content
        }
    }
}
