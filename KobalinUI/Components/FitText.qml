import QtQuick
import Kobalin.UI

// A label that may shrink: it wraps to `lines` lines, then shrinks its font down to
// `minimumScale` of its size, and only then cuts the text with an ellipsis. Centred unless told.
TT {
    property int lines: 2
    property real minimumScale: 1

    wrapMode: lines > 1 ? RunText.WordWrap : RunText.NoWrap
    maximumLineCount: lines
    minimumScaleFactor: minimumScale
    elide: RunText.ElideRight
    horizontalAlignment: RunText.AlignHCenter
    verticalAlignment: RunText.AlignVCenter
}
