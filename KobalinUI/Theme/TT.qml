import QtQuick
import Kobalin.UI

// The standard text view: TT { text: "Saved 2.4 GB"; size: 15; weight: ThemeWeight.Semibold }.
// In the minimal look its number runs are set in the number font. Reads the environment's look
// unless the caller gives a theme.
RunText {
    theme: Theme.current

    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
