import QtQuick
import Kobalin.UI

// A felt icon (see FeltIconPicture): FeltIcon { name: "simpleGear"; size: 26 }. Hidden from
// screen readers, except the cloud, which is announced by its label.
FeltIconPicture {
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleLabel
    Accessible.ignored: accessibleLabel === ""
}
