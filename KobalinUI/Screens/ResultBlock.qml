import QtQuick
import QtQuick.Layouts
import Kobalin.UI

// The home card when some videos are worth converting: how much can be freed, from how many
// videos over the limit, and the disk it comes from (the storage bar, or the felt bag with a
// line naming the disk and its free space). Its parts settle in one after another.
HeroBlock {
    id: root

    property var summary
    property double limitBytes: AppModel.limitBytes
    property double totalBytes: AppModel.storage.total
    property double freeBytes: AppModel.storage.free
    property double otherVideoBytes: AppModel.otherVideoBytes
    property string device: AppModel.copy.device
    // The disk's size as printed on its box ("512 GB").
    readonly property string storageTotal: HomeRules.storageTotal(totalBytes)

    tint: Tint.Home
    // At full width in both looks.
    Layout.fillWidth: true

    SettleIn {
        order: 1
        TT {
            objectName: "lead"
            Layout.fillWidth: true
            theme: root.theme
            text: "You can free about"
            size: root.theme.isFunky ? 16 : 15
            muted: root.theme.isMinimal
        }
    }

    SettleIn {
        order: 1
        Layout.topMargin: root.theme.isFunky ? 4 : 8
        HeroAmount {
            objectName: "amount"
            theme: root.theme
            bytes: root.summary.freeableBytes
            underline: true
            size: 72
        }
    }

    SettleIn {
        order: 2
        Layout.topMargin: root.theme.isFunky ? 12 : 10
        TT {
            objectName: "from"
            Layout.fillWidth: true
            theme: root.theme
            text: HomeRules.fromLine(root.summary.worthCount, root.limitBytes)
            size: 15
            muted: true
        }
    }

    SettleIn {
        objectName: "storage"
        order: 3
        Layout.topMargin: root.theme.isFunky ? 8 : 18
        StorageBar {
            objectName: "storageBar"
            visible: root.theme.isMinimal
            theme: root.theme
            total: root.totalBytes
            free: root.freeBytes
            canFree: root.summary.freeableBytes
            otherVideos: root.otherVideoBytes
            deviceLabel: root.storageTotal + " " + root.device
        }
        BagPicture {
            objectName: "bag"
            visible: root.theme.isFunky
            theme: root.theme
            totalBytes: root.totalBytes
            freeBytes: root.freeBytes
            canFreeBytes: root.summary.freeableBytes
            otherVideoBytes: root.otherVideoBytes
        }
    }

    TT {
        objectName: "storageLine"
        visible: root.theme.isFunky
        Layout.fillWidth: true
        Layout.topMargin: 6
        theme: root.theme
        text: HomeRules.storageLine(root.totalBytes, root.device, root.freeBytes)
        size: 14
        weight: ThemeWeight.Medium
        muted: true
    }
}
