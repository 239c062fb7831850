import QtQuick
import QtTest
import Kobalin.UI

Rectangle {
    id: stage
    width: 200
    height: 120
    color: "white"

    Item {
        id: button
        x: 20
        y: 20
        width: 120
        height: 44
        property int clicks: 0
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicks += 1
        }
        StitchOutline {
            anchors.fill: parent
            radius: 12
            inset: 5
            color: "black"
            lineWidth: 2
        }
        LabelEnds {
            anchors.fill: parent
            color: "black"
            opacity: 0.55
            vertical: 6
            horizontal: 5
        }
    }

    StitchLine {
        id: line
        y: 90
        width: 104
        color: "black"
        progress: 0
        Behavior on progress {
            NumberAnimation {
                duration: Motion.stitch.milliseconds
                easing: Motion.stitch.easing
            }
        }
    }

    StitchRing {
        id: ring
        x: 160
        y: 20
        size: 30
    }

    TestCase {
        name: "Stitches"
        when: windowShown

        function test_clicksPassThroughTheStitches() {
            mouseClick(button, 5, 22)   // on the left end stitch and the outline
            mouseClick(button, 60, 5)   // on the top of the outline
            compare(button.clicks, 2)
        }

        function test_sizes() {
            compare(line.height, 4)
            compare(ring.width, 30)
            compare(ring.height, 30)
        }

        function test_progressAnimates() {
            line.progress = 1
            tryVerify(() => line.progress > 0 && line.progress < 1)
            tryCompare(line, "progress", 1)
            const image = grabImage(stage)
            verify(image.pixel(101, 92).r < 0.5) // drawn to the right end
        }
    }
}
