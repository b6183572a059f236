import QtQuick 2.15
import QtTest 1.15
import org.brunto.hardel.testing 1.0

// The application's QML (BackupTargets.qml) tested against the same machine as the C++ test:
// the testing module's SimulatedMachine plugs, unplugs, mounts and breaks its devices.
TestCase {
    id: testCase
    name: "BackupTargets"

    readonly property string stick: "/org/brunto/hardel/fakehw/stick"
    readonly property string backup: "/org/brunto/hardel/fakehw/stick/backup"
    readonly property string photos: "/org/brunto/hardel/fakehw/cardreader/photos"

    Component {
        id: targetsComponent
        BackupTargets {}
    }

    function test_followsHotplug_data() {
        return [
            { tag: "USB stick", drive: stick, volume: backup },
            { tag: "SD card", drive: "/org/brunto/hardel/fakehw/cardreader", volume: photos },
        ]
    }

    function test_followsHotplug(data) {
        var targets = createTemporaryObject(targetsComponent, testCase)
        verify(targets.targets.indexOf(data.volume) >= 0)

        // The drive goes with its volume, as hardware takes them out.
        verify(SimulatedMachine.unplugTree(data.drive).done)
        verify(targets.targets.indexOf(data.volume) < 0)
        compare(targets.count, targets.targets.length)

        verify(SimulatedMachine.plugTree(data.drive).done)
        verify(targets.targets.indexOf(data.volume) >= 0)
    }

    function test_showsMounting() {
        var targets = createTemporaryObject(targetsComponent, testCase)
        targets.forceLayout()
        var row = targets.itemAtIndex(targets.targets.indexOf(backup))
        verify(row)
        compare(row.text, backup)
        verify(!targets.isMounted(backup))

        verify(SimulatedMachine.mount(backup).done)
        verify(targets.isMounted(backup))
        compare(row.text, backup + " (mounted)")
        compare(SimulatedMachine.mount(backup).reason, "it is mounted already")
        verify(SimulatedMachine.unmount(backup).done)
        verify(!targets.isMounted(backup))
        compare(row.text, backup)
    }

    function test_brokenMediumDoesNotMount() {
        verify(SimulatedMachine.setBroken(backup, true).done)
        var refused = SimulatedMachine.mount(backup)
        verify(SimulatedMachine.setBroken(backup, false).done)
        verify(refused.refused)
        compare(refused.reason, "the device is broken")
    }
}
