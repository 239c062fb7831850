import QtQuick
import Kobalin.UI

// The confirmation before clearing originals: the app model's title and message, "Not now" and
// the destructive button.
QuestionDialog {
    signal confirmed()

    title: AppModel.clearConfirmTitle
    message: AppModel.clearConfirmMessage
    cancelText: "Not now"
    confirmText: AppModel.clearConfirmButton
    destructive: true
    onAnswered: yes => {
        if (yes)
            confirmed()
    }
}
