import QtQuick 2.15
import QtTest 1.15
import org.brunto.hardel 1.0
import org.brunto.hardel.testing 1.0

// The element as a QML author uses it: bindings on its properties and the typed interfaces it
// hands out. The testing module's SimulatedMachine plugs and unplugs simulated devices.
TestCase {
    id: testCase
    name: "Devices"

    readonly property string computer: "/org/brunto/hardel/fakehw/computer"
    readonly property string bat0: "/org/brunto/hardel/fakehw/acpi_BAT0"
    readonly property string bat1: "/org/brunto/hardel/fakehw/acpi_BAT1"
    readonly property string disk: "/org/brunto/hardel/fakehw/storage_serial_HD1"
    readonly property string volume: "/org/brunto/hardel/fakehw/volume_uuid_root"

    Component {
        id: devicesComponent
        Devices {}
    }

    Component {
        id: boundComponent
        QtObject {
            property alias query: inner.query
            property Devices devices: Devices { id: inner }
            readonly property int count: inner.count
            readonly property string summary: inner.empty ? "none" : inner.devices.join(" ")
        }
    }

    function test_query_data() {
        return [
            { tag: "interface", query: "IS Battery", devices: [bat0, bat1] },
            { tag: "property", query: "Battery.chargePercent == 50", devices: [bat0] },
            { tag: "grouped by interface type", query: "[IS Battery OR IS StorageAccess]", devices: [volume, bat0, bat1] },
            { tag: "conjunction", query: "[IS Battery AND Battery.chargePercent == 90]", devices: [bat1] },
            { tag: "nothing matches", query: "IS Camera", devices: [] },
            { tag: "unknown interface", query: "IS Batteries", devices: [] },
            { tag: "empty query", query: "", devices: [bat0, bat1, computer, disk, volume] },
        ]
    }

    function test_query(data) {
        var bound = createTemporaryObject(boundComponent, testCase, { query: data.query })
        verify(bound)
        compare(bound.count, data.devices.length)
        compare(bound.summary, data.devices.length ? data.devices.join(" ") : "none")
        compare(bound.devices.query, data.query)
    }

    function test_batteryInterface() {
        var devices = createTemporaryObject(devicesComponent, testCase)
        var battery = devices.device(bat0, "Battery")
        verify(battery !== null)
        compare(battery.chargePercent, 50)
        compare(battery.serial, "BAT0-0001")
        compare(battery.rechargeable, true)
        compare(devices.device(bat1, "Battery").chargePercent, 90)
        compare(devices.device(bat0, "Batteries"), null)
        compare(devices.device(disk, "Battery"), null)
    }

    SignalSpy { id: removedSpy; signalName: "deviceRemoved" }
    SignalSpy { id: addedSpy; signalName: "deviceAdded" }

    function test_bindingsFollowHotplug() {
        var bound = createTemporaryObject(boundComponent, testCase, { query: "IS Battery" })
        removedSpy.clear(); removedSpy.target = bound.devices
        addedSpy.clear(); addedSpy.target = bound.devices
        compare(bound.count, 2)

        verify(SimulatedMachine.unplug(bat1).done)
        compare(bound.count, 1)
        compare(bound.summary, bat0)
        compare(removedSpy.count, 1)
        compare(removedSpy.signalArguments[0][0], bat1)

        verify(SimulatedMachine.unplug(bat0).done)
        compare(bound.summary, "none")

        verify(SimulatedMachine.plug(bat0).done)
        verify(SimulatedMachine.plug(bat1).done)
        compare(bound.count, 2)
        compare(bound.summary, bat0 + " " + bat1)
        compare(addedSpy.count, 2)
        compare(addedSpy.signalArguments[1][0], bat1)
    }
}
