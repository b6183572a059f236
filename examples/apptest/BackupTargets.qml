import QtQuick 2.15
import org.brunto.hardel 1.0

// The application's QML view of its backup targets: the file systems that can be mounted, each
// with its mount state, kept up to date as media come and go.
ListView {
    id: view
    width: 400; height: 200

    readonly property alias targets: fileSystems.devices

    model: fileSystems.devices
    delegate: Text {
        id: row
        readonly property QtObject access: fileSystems.device(modelData, "StorageAccess")
        // The mount state is announced by a signal rather than a property notification: read
        // it once, then follow the signal.
        property bool mounted: false
        Component.onCompleted: mounted = access !== null && access.accessible
        Connections {
            target: row.access
            function onAccessibilityChanged(accessible) { row.mounted = accessible }
        }
        text: modelData + (mounted ? " (mounted)" : "")
    }

    Devices {
        id: fileSystems
        query: "[IS StorageAccess AND StorageVolume.usage == 'FileSystem']"
    }

    // Whether the target is mounted now.
    function isMounted(udi) {
        var access = fileSystems.device(udi, "StorageAccess")
        return access !== null && access.accessible
    }
}
