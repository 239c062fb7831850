import QtQuick
import Kobalin.UI

// Its content on a piece of felt with smooth corners of radius:
//   FeltRoundedFrame { color: theme.felt.butter; radius: 10; TT { text: "Kept" } }
FeltFrame {
    shape: FeltShape.RoundedRect
}
