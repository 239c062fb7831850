import QtQuick
import Kobalin.UI

// The photo library's own questions, in its words: whether Kobalin may see the library, and
// whether it may delete `count` videos, which wait in Recently Deleted for 30 days.
QuestionDialog {
    enum Kind { Access, Deletion }

    property int kind: StoreQuestion.Access
    property int count: 1

    readonly property bool deleting: kind === StoreQuestion.Deletion

    title: !deleting ? "Allow Kobalin to see your photo library?"
                     : count === 1 ? "Allow Kobalin to delete this video?"
                                   : "Allow Kobalin to delete " + count + " videos?"
    message: !deleting ? "Kobalin looks at the videos in the photo library to find the big ones. Nothing leaves your computer."
                       : count === 1 ? "It will be moved to Recently Deleted and removed for good after 30 days."
                                     : "They will be moved to Recently Deleted and removed for good after 30 days."
    cancelText: "Don't Allow"
    confirmText: deleting ? "Delete" : "Allow"
    destructive: deleting
}
