import QtQuick
import Kobalin.UI

// The small muted heading above a group of rows, announced as a heading. Minimal: 13-point
// Rubik regular. Funky: 14-point Figtree semibold.
TT {
    id: root

    plain: true
    muted: true
    size: theme.isFunky ? 14 : 13
    weight: theme.isFunky ? ThemeWeight.Semibold : ThemeWeight.Regular
    textStyle: theme.isFunky ? TextStyle.Subheadline : TextStyle.Body

    Accessible.role: Accessible.Heading
}
