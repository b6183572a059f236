// A device panel an application could ship: removable drives and discs with mount, unmount
// and eject, the batteries' charge, and a field for a query of one's own.
//
//   HARDEL_FAKEHW=examples/machines/example.xml QML2_IMPORT_PATH=<build>/qml qmlscene examples/qml/devicepanel.qml
//
// Every list is a DeviceModel: rows come and go with hot-plug, and a row's emblems follow
// mounting, so nothing here polls. Buttons act through the typed interfaces that
// DeviceModel.device(row, type) hands out (StorageAccess.setup/teardown, OpticalDrive.eject).
// Icons are looked up by their freedesktop names in the icon theme; where the theme has none,
// the small set in icons/ beside this file stands in.

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import org.brunto.hardel 1.1

Pane {
    id: panel
    width: 520
    height: 640

    // The bundled stand-in for a freedesktop icon name.
    function fallbackIcon(name) {
        var bundled = ["drive-harddisk", "drive-removable-media", "drive-optical", "media-optical",
                       "battery", "media-eject", "emblem-mounted", "emblem-unmounted"]
        return Qt.resolvedUrl("icons/" + (bundled.indexOf(name) >= 0 ? name : "drive-harddisk") + ".svg")
    }

    // The freedesktop name for what a device is, from the interfaces it offers.
    function iconName(interfaces) {
        if (interfaces.indexOf("OpticalDisc") >= 0) return "media-optical"
        if (interfaces.indexOf("OpticalDrive") >= 0) return "drive-optical"
        if (interfaces.indexOf("Battery") >= 0) return "battery"
        if (interfaces.indexOf("StorageDrive") >= 0) return "drive-removable-media"
        return "drive-harddisk"
    }

    function duration(seconds) {
        var minutes = Math.round(seconds / 60)
        return Math.floor(minutes / 60) + " h " + (minutes % 60) + " min"
    }

    // An icon from the theme, else from the bundled set.
    component DeviceIcon: Button {
        property string name
        flat: true
        enabled: false
        padding: 0
        display: AbstractButton.IconOnly
        icon.name: name
        icon.source: panel.fallbackIcon(name)
        icon.color: "transparent"
        icon.width: 32
        icon.height: 32
        background: null
    }

    // Drives whose media come and go. The volumes below each one come from a second model.
    DeviceModel {
        id: drives
        objectName: "drives"
        query: "[StorageDrive.removable == true OR IS OpticalDrive]"
    }
    DeviceModel {
        id: volumes
        objectName: "volumes"
        query: "IS StorageAccess"
    }
    DeviceModel {
        id: batteries
        objectName: "batteries"
        query: "IS Battery"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            text: "Removable drives and discs"
            font.bold: true
            font.pixelSize: 16
        }

        Label {
            visible: drives.count === 0
            text: "No removable drive"
            opacity: 0.6
        }

        Repeater {
            model: drives
            delegate: Frame {
                id: driveFrame
                objectName: "drive"
                property string udi: model.udi
                property int row: index
                Layout.fillWidth: true

                ColumnLayout {
                    width: driveFrame.availableWidth
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true
                        DeviceIcon { name: panel.iconName(model.interfaces) }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Label { text: model.displayName; font.bold: true; Layout.fillWidth: true; elide: Text.ElideRight }
                            Label { text: model.vendor; opacity: 0.7; visible: text !== ""; Layout.fillWidth: true; elide: Text.ElideRight }
                        }
                        Button {
                            objectName: "eject"
                            Layout.preferredWidth: 110
                            visible: model.interfaces.indexOf("OpticalDrive") >= 0
                            text: "Eject"
                            icon.name: "media-eject"
                            icon.source: panel.fallbackIcon("media-eject")
                            onClicked: {
                                var drive = drives.device(driveFrame.row, "OpticalDrive")
                                if (drive && !drive.eject())
                                    status.text = model.displayName + ": the drive did not eject"
                            }
                        }
                    }

                    // The drive's volumes that can be mounted.
                    Repeater {
                        model: volumes
                        delegate: RowLayout {
                            id: volumeRow
                            objectName: "volume"
                            property string udi: model.udi
                            property bool mounted: model.emblems.indexOf("emblem-mounted") >= 0
                            // The path announces no change of its own; it is read again whenever
                            // the emblems say the mounting changed.
                            property string mountPath
                            function readPath() {
                                var access = volumes.device(index, "StorageAccess")
                                mountPath = access ? access.filePath : ""
                            }
                            onMountedChanged: readPath()
                            Component.onCompleted: readPath()
                            visible: model.parentUdi === driveFrame.udi
                            Layout.leftMargin: 36
                            Layout.fillWidth: true

                            DeviceIcon {
                                name: panel.iconName(model.interfaces)
                                icon.width: 24
                                icon.height: 24
                            }
                            Image {
                                objectName: "emblem"
                                property string emblem: model.emblems.length > 0 ? model.emblems[0] : ""
                                visible: emblem !== ""
                                source: emblem !== "" ? panel.fallbackIcon(emblem) : ""
                                sourceSize: Qt.size(16, 16)
                            }
                            ColumnLayout {
                                spacing: 0
                                Layout.fillWidth: true
                                Label { text: model.displayName; Layout.fillWidth: true; elide: Text.ElideRight }
                                Label {
                                    objectName: "state"
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: volumeRow.mounted ? "Mounted at " + volumeRow.mountPath : "Not mounted"
                                    opacity: 0.7
                                }
                            }
                            Button {
                                objectName: "mount"
                                Layout.preferredWidth: 110
                                text: volumeRow.mounted ? "Unmount" : "Mount"
                                onClicked: {
                                    var access = volumes.device(index, "StorageAccess")
                                    var done = access && (volumeRow.mounted ? access.teardown() : access.setup())
                                    status.text = done ? "" : model.displayName + ": refused"
                                }
                            }
                        }
                    }
                }
            }
        }

        Label {
            text: "Batteries"
            font.bold: true
            font.pixelSize: 16
            Layout.topMargin: 6
        }

        Repeater {
            model: batteries
            delegate: RowLayout {
                objectName: "battery"
                property QtObject battery: batteries.device(index, "Battery")
                Layout.fillWidth: true
                DeviceIcon { name: "battery" }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label { text: model.displayName + (battery ? ": " + battery.chargePercent + " %" : ""); Layout.fillWidth: true }
                    ProgressBar {
                        Layout.fillWidth: true
                        from: 0
                        to: 100
                        value: battery ? battery.chargePercent : 0
                    }
                    Label {
                        objectName: "charge"
                        Layout.fillWidth: true
                        opacity: 0.7
                        text: {
                            if (!battery)
                                return ""
                            switch (battery.chargeState) {
                            case 1: return "Charging" + (battery.timeToFull > 0 ? ", full in " + panel.duration(battery.timeToFull) : "")
                            case 2: return "Discharging" + (battery.timeToEmpty > 0 ? ", " + panel.duration(battery.timeToEmpty) + " left" : "")
                            case 3: return "Fully charged"
                            default: return "Not charging"
                            }
                        }
                    }
                }
            }
        }

        Label {
            text: "Your own query"
            font.bold: true
            font.pixelSize: 16
            Layout.topMargin: 6
        }

        TextField {
            id: queryField
            objectName: "queryField"
            Layout.fillWidth: true
            text: custom.query
            placeholderText: "for example [IS Processor OR IS Camera]"
            selectByMouse: true
            onAccepted: custom.query = text
        }

        DeviceModel {
            id: custom
            objectName: "custom"
            query: "[IS Processor OR IS Camera]"
        }

        Label {
            objectName: "queryError"
            Layout.fillWidth: true
            visible: !custom.valid
            text: custom.errorString
            color: "#b3261e"
            wrapMode: Text.Wrap
        }

        ListView {
            objectName: "customList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 60
            clip: true
            model: custom
            delegate: Label {
                text: model.displayName + (model.vendor !== "" ? " (" + model.vendor + ")" : "")
            }
        }

        Label {
            id: status
            objectName: "status"
            visible: text !== ""
            color: "#b3261e"
        }
    }
}
