import QtQuick
import QtTest
import Kobalin.UI

Item {
    id: stage
    width: 600
    height: 400

    Component { id: question; StoreQuestion {} }
    Component { id: counter; SignalSpy {} }

    TestCase {
        name: "StoreQuestion"
        when: windowShown

        function make(props) {
            const made = createTemporaryObject(question, stage, props)
            verify(made)
            return made
        }
        function answers(dialog) {
            return createTemporaryObject(counter, stage, { target: dialog, signalName: "answered" })
        }
        function button(dialog, name) {
            return findChild(dialog.contentItem, name)
        }
        function ask(dialog) {
            dialog.open()
            tryVerify(() => dialog.opened, 2000)
        }

        // The store's words, for one video and for several, and for access.
        function test_texts_data() {
            return [
                { tag: "access", kind: StoreQuestion.Access, count: 1,
                  title: "Allow Kobalin to see your photo library?",
                  message: "Kobalin looks at the videos in the photo library to find the big ones. Nothing leaves your computer.",
                  confirm: "Allow" },
                { tag: "one video", kind: StoreQuestion.Deletion, count: 1,
                  title: "Allow Kobalin to delete this video?",
                  message: "It will be moved to Recently Deleted and removed for good after 30 days.",
                  confirm: "Delete" },
                { tag: "four videos", kind: StoreQuestion.Deletion, count: 4,
                  title: "Allow Kobalin to delete 4 videos?",
                  message: "They will be moved to Recently Deleted and removed for good after 30 days.",
                  confirm: "Delete" },
            ]
        }
        function test_texts(data) {
            const dialog = make({ kind: data.kind, count: data.count })
            ask(dialog)
            compare(findChild(dialog.contentItem, "questionTitle").text, data.title)
            compare(findChild(dialog.contentItem, "questionMessage").text, data.message)
            compare(button(dialog, "questionCancel").text, "Don't Allow")
            compare(button(dialog, "questionConfirm").text, data.confirm)
            compare(button(dialog, "questionConfirm").destructive, data.kind === StoreQuestion.Deletion)
            compare(dialog.title, data.title) // its accessible name
            verify(dialog.height > dialog.contentItem.implicitHeight)
        }

        // The keyboard: the harmless button has the focus first, Tab moves between the two,
        // Escape is no; each opening answers once.
        function test_keyboard() {
            const dialog = make({ kind: StoreQuestion.Deletion, count: 4 })
            const said = answers(dialog)
            const no = button(dialog, "questionCancel")
            const yes = button(dialog, "questionConfirm")
            ask(dialog)
            tryVerify(() => no.activeFocus, 2000)
            keyClick(Qt.Key_Tab)
            verify(yes.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(no.activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible, 2000)
            compare(said.count, 1)
            compare(said.signalArguments[0][0], false)

            ask(dialog)
            tryVerify(() => no.activeFocus, 2000)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible, 2000)
            compare(said.count, 2)
            compare(said.signalArguments[1][0], true)
            ask(dialog) // asked again, the harmless button has the focus again
            tryVerify(() => no.activeFocus, 2000)
            dialog.withdraw()

            // Asked for access, going ahead is harmless: "Allow" has the focus first.
            const access = make({ kind: StoreQuestion.Access })
            ask(access)
            tryVerify(() => button(access, "questionConfirm").activeFocus, 2000)
        }

        // Pressing a button answers; a question withdrawn closes without an answer.
        function test_buttonsAndWithdrawal() {
            const dialog = make({ kind: StoreQuestion.Deletion, count: 2 })
            const said = answers(dialog)
            ask(dialog)
            mouseClick(button(dialog, "questionConfirm"))
            tryVerify(() => !dialog.visible, 2000)
            compare(said.signalArguments[0][0], true)
            ask(dialog)
            mouseClick(button(dialog, "questionCancel"))
            tryVerify(() => !dialog.visible, 2000)
            compare(said.signalArguments[1][0], false)
            ask(dialog)
            dialog.withdraw()
            tryVerify(() => !dialog.visible, 2000)
            wait(50)
            compare(said.count, 2)
        }
    }
}
