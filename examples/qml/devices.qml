// Lists the devices matching a query typed by the user, with a live count.
//
//   HARDEL_FAKEHW=examples/machines/example.xml QML2_IMPORT_PATH=<build>/qml qmlscene examples/qml/devices.qml
//
// Type a query such as "IS Battery", "IS StorageAccess" or "[IS Battery OR IS Processor]" and press
// Enter. An empty query lists every device present when it is entered. Nothing in this window adds
// or removes devices: the backend does (with the simulated machine, a test driver calling its
// manager's unplug and plug slots). When it does, the list, the count and the event log below
// follow by themselves through the element's properties and signals.

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import org.brunto.hardel 1.0

Pane {
    id: window
    width: 720
    height: 520

    Devices {
        id: devices
        query: queryField.committedText

        onQueryChanged: events.clear()
        onDeviceAdded: events.append({ text: "added " + udi })
        onDeviceRemoved: events.append({ text: "removed " + udi })
    }

    ListModel { id: events }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: queryField
                property string committedText: "IS Battery"
                Layout.fillWidth: true
                text: committedText
                placeholderText: "Query, for example IS StorageAccess"
                selectByMouse: true
                onAccepted: committedText = text
            }
            Button {
                text: "Apply"
                onClicked: queryField.committedText = queryField.text
            }
        }

        Label {
            // Reading the query first lets the engine apply the query's own binding before this
            // one depends on the count.
            text: "\"" + devices.query + "\": "
                  + (devices.empty ? "no device matches"
                                   : devices.count + (devices.count === 1 ? " device matches" : " devices match"))
            font.bold: true
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: devices.devices
            delegate: ItemDelegate {
                width: list.width
                // A battery shows its charge; the binding follows the battery's change signals.
                property QtObject battery: devices.device(modelData, "Battery")
                text: modelData + (battery ? "  (battery, " + battery.chargePercent + " %)" : "")
            }
            ScrollBar.vertical: ScrollBar {}
        }

        Label { text: "Hot-plug events for this query" }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            clip: true
            model: events
            delegate: Label { text: model.text }
        }
    }
}
