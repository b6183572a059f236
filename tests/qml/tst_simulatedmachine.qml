import QtQuick 2.15
import QtTest 1.15
import org.brunto.hardel 1.0
import org.brunto.hardel.testing 1.0

// The testing module as a QML test author uses it: each control of the SimulatedMachine
// singleton reaches the elements and typed interfaces the application's QML would watch, and
// says when the machine refused. Every case leaves the machine as it found it.
TestCase {
    id: testCase
    name: "SimulatedMachine"

    readonly property string bat0: "/org/brunto/hardel/fakehw/acpi_BAT0"
    readonly property string disk: "/org/brunto/hardel/fakehw/storage_serial_HD1"
    readonly property string volume: "/org/brunto/hardel/fakehw/volume_uuid_root"

    Devices { id: everything; query: "IS Block" }
    SignalSpy { id: removedSpy; target: everything; signalName: "deviceRemoved" }
    SignalSpy { id: addedSpy; target: everything; signalName: "deviceAdded" }
    SignalSpy { id: percentSpy; signalName: "chargePercentChanged" }
    SignalSpy { id: stateSpy; signalName: "chargeStateChanged" }
    SignalSpy { id: accessSpy; signalName: "accessibilityChanged" }
    SignalSpy { id: propertySpy; signalName: "propertyChanged" }

    function init() {
        removedSpy.clear(); addedSpy.clear(); percentSpy.clear(); stateSpy.clear()
        accessSpy.clear(); propertySpy.clear()
    }

    function test_valid() {
        verify(SimulatedMachine.valid)
        verify(SimulatedMachine.isPresent(bat0))
        compare(SimulatedMachine.descendants(disk), [volume])
    }

    function test_treeHotplug() {
        var result = SimulatedMachine.unplugTree(disk)
        verify(result.done)
        compare(result.refused, false)
        // Deepest first, as hardware announces a removal.
        compare(removedSpy.count, 2)
        compare(removedSpy.signalArguments[0][0], volume)
        compare(removedSpy.signalArguments[1][0], disk)
        verify(!SimulatedMachine.isPresent(volume))

        verify(SimulatedMachine.plugTree(disk).done)
        compare(addedSpy.count, 2)
        compare(addedSpy.signalArguments[0][0], disk)
        compare(addedSpy.signalArguments[1][0], volume)
        verify(SimulatedMachine.isPresent(volume))
    }

    function test_failures_data() {
        return [
            { tag: "unplug of an unknown device", call: function() { return SimulatedMachine.unplug("/org/brunto/hardel/fakehw/none") },
              reason: "no device /org/brunto/hardel/fakehw/none (unknown or unplugged)" },
            { tag: "plug of a present device", call: function() { return SimulatedMachine.plug(bat0) },
              reason: bat0 + " is plugged in already" },
            { tag: "mount of a battery", call: function() { return SimulatedMachine.mount(bat0) },
              reason: bat0 + " has no storage access" },
            { tag: "charge of a volume", call: function() { return SimulatedMachine.setChargeLevel(volume, 3) },
              reason: volume + " has no battery" },
            { tag: "charge state that is none", call: function() { return SimulatedMachine.setChargeState(bat0, "Boiling") },
              reason: "Boiling is no charge state" },
        ]
    }

    function test_failures(data) {
        var result = data.call()
        compare(result.done, false)
        compare(result.refused, false)
        compare(result.reason, data.reason)
    }

    function test_properties() {
        propertySpy.target = everything.device(bat0, "GenericInterface")
        var battery = everything.device(bat0, "Battery")
        verify(SimulatedMachine.setProperty(bat0, "serial", "BAT0-0002").done)
        compare(battery.serial, "BAT0-0002")
        verify(SimulatedMachine.setProperty(bat0, "serial", "BAT0-0001").done)
        verify(SimulatedMachine.setProperty(bat0, "colour", "blue").done)
        verify(SimulatedMachine.removeProperty(bat0, "colour").done)
        compare(propertySpy.count, 4)
        var again = SimulatedMachine.removeProperty(bat0, "colour")
        verify(again.refused)
        compare(again.reason, "it has no property colour")

        verify(SimulatedMachine.setBroken(bat0, true).done)
        compare(SimulatedMachine.setProperty(bat0, "colour", "red").reason, "the device is broken")
        verify(SimulatedMachine.setBroken(bat0, false).done)
        compare(battery.serial, "BAT0-0001")
        compare(propertySpy.count, 4)
    }

    function test_mounting() {
        var access = everything.device(volume, "StorageAccess")
        accessSpy.target = access
        var refused = SimulatedMachine.mount(volume)
        verify(refused.refused)
        compare(refused.reason, "it is mounted already")

        verify(SimulatedMachine.unmount(volume).done)
        compare(access.accessible, false)
        verify(SimulatedMachine.mount(volume).done)
        compare(access.accessible, true)
        compare(accessSpy.count, 2)
        compare(accessSpy.signalArguments[1][0], true)
    }

    function test_battery() {
        var battery = everything.device(bat0, "Battery")
        percentSpy.target = battery
        stateSpy.target = battery
        compare(battery.chargePercent, 50)

        verify(SimulatedMachine.setChargeLevel(bat0, 20).done)
        compare(battery.chargePercent, 25)
        compare(percentSpy.count, 1)
        compare(percentSpy.signalArguments[0][0], 25)
        verify(SimulatedMachine.setChargeState(bat0, "Charging").done)
        compare(stateSpy.count, 1)
        compare(battery.chargeState, 1)

        verify(SimulatedMachine.setChargeLevel(bat0, 40).done)
        verify(SimulatedMachine.setChargeState(bat0, 2).done)
        compare(battery.chargeState, 2)
    }
}
