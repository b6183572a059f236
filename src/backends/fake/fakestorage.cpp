/*
 * Describes a drive from the device's current properties: bus and drive type pass through the
 * FakeWords tables, the other values through QVariant conversion, and nothing is stored here.
 */
#include <Hardel/private/fakestorage.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
int driveWord(const FakeDevice *device, const QString &key)
{
    return FakeWords::value(Hardel::DeviceInterface::StorageDrive, key, device->property(key).toString());
}
}

FakeStorage::FakeStorage(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeStorage::~FakeStorage() = default;

Hardel::StorageDrive::Bus FakeStorage::bus() const
{
    // An unknown or empty word gives 5, which keeps it apart from "ide", whose value is 0.
    return Hardel::StorageDrive::Bus(driveWord(simulatedDevice(), QStringLiteral("bus")));
}

Hardel::StorageDrive::DriveType FakeStorage::driveType() const
{
    // The fallback here is 0, the value of "disk", so a drive with an unrecognised type reads as a
    // disk.
    return Hardel::StorageDrive::DriveType(driveWord(simulatedDevice(), QStringLiteral("driveType")));
}

bool FakeStorage::isRemovable() const
{
    return simulatedDevice()->property(QStringLiteral("isRemovable")).toBool();
}

bool FakeStorage::isHotpluggable() const
{
    return simulatedDevice()->property(QStringLiteral("isHotpluggable")).toBool();
}

qulonglong FakeStorage::size() const
{
    return simulatedDevice()->property(QStringLiteral("size")).toULongLong();
}
