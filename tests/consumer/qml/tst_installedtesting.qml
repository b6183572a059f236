import QtQuick 2.15
import QtTest 1.15
import org.brunto.hardel 1.0
import org.brunto.hardel.testing 1.0

// Both modules as an application's QML tests import them from an installed Hardel, on the
// example machine: the stick goes with its volume and comes back, the home volume is mounted
// and the battery drains.
TestCase {
    id: testCase
    name: "InstalledTesting"

    readonly property string stick: "/org/brunto/hardel/fakehw/storage_serial_USB0042"
    readonly property string stickVolume: "/org/brunto/hardel/fakehw/volume_label_USBSTICK"
    readonly property string home: "/org/brunto/hardel/fakehw/volume_uuid_c0ffee"
    readonly property string battery: "/org/brunto/hardel/fakehw/acpi_BAT0"

    Devices { id: accesses; query: "IS StorageAccess" }
    SignalSpy { id: removed; target: accesses; signalName: "deviceRemoved" }

    function test_hotplug() {
        verify(SimulatedMachine.valid)
        var count = accesses.count
        verify(SimulatedMachine.unplugTree(stick).done)
        compare(removed.count, 1)
        compare(removed.signalArguments[0][0], stickVolume)
        compare(accesses.count, count - 1)
        verify(SimulatedMachine.plugTree(stick).done)
        compare(accesses.count, count)
    }

    function test_mountAndDrain() {
        var access = accesses.device(home, "StorageAccess")
        verify(!access.accessible)
        verify(SimulatedMachine.mount(home).done)
        verify(access.accessible)
        compare(SimulatedMachine.mount(home).reason, "it is mounted already")
        verify(SimulatedMachine.unmount(home).done)

        var charge = accesses.device(battery, "Battery")
        verify(SimulatedMachine.setChargeLevel(battery, 12000).done)
        compare(charge.chargePercent, 25)
        verify(SimulatedMachine.setChargeState(battery, "Charging").done)
        compare(charge.chargeState, 1)
    }
}
