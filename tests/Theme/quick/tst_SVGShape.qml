import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 200
    height: 200

    // A triangle over the left half of its 24-unit box, stretched to 96 x 48.
    SVGShape {
        id: shape
        x: 10
        y: 10
        width: 96
        height: 48
        path: "M0 0 L12 12 L0 24 Z"
        viewBox: Qt.rect(0, 0, 24, 24)
        fillColor: "black"
    }

    TestCase {
        name: "SVGShape"
        when: windowShown

        function test_fillsThePathMappedOntoTheItem() {
            const image = grabImage(shape)
            compare(image.width, 96)
            verify(image.pixel(10, 24).r < 0.2)   // inside the triangle
            verify(image.pixel(80, 24).r > 0.8)   // the right half shows the window behind
            verify(image.pixel(40, 4).r > 0.8)    // above the upper edge
        }
    }
}
