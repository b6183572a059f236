/*
 * Presents the device's current properties as a volume, converting them at each call.
 * FakeOpticalDisc builds on this class, so a change here also alters what discs report.
 */
#include <Hardel/private/fakevolume.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

FakeVolume::FakeVolume(FakeDevice *device)
    : FakeBlock(device)
{
}

FakeVolume::~FakeVolume() = default;

bool FakeVolume::isIgnored() const
{
    // For a value stored as text, QVariant takes an empty text, "0" and "false" as false and
    // anything else as true, even "no".
    return simulatedDevice()->property(QStringLiteral("isIgnored")).toBool();
}

Hardel::StorageVolume::UsageType FakeVolume::usage() const
{
    return usageOn(simulatedDevice());
}

Hardel::StorageVolume::UsageType FakeVolume::usageOn(const FakeDevice *device)
{
    // One key object names both the table and the property. "raid" gives 4 and "unused" gives 1;
    // text that matches no word gives 0.
    const QString key = QStringLiteral("usage");
    return Hardel::StorageVolume::UsageType(
        FakeWords::value(Hardel::DeviceInterface::StorageVolume, key, device->property(key).toString()));
}

QString FakeVolume::fsType() const
{
    return simulatedDevice()->property(QStringLiteral("fsType")).toString();
}

QString FakeVolume::label() const
{
    return simulatedDevice()->property(QStringLiteral("label")).toString();
}

QString FakeVolume::uuid() const
{
    return simulatedDevice()->property(QStringLiteral("uuid")).toString();
}

qulonglong FakeVolume::size() const
{
    // Text that does not parse as an unsigned number gives 0.
    return simulatedDevice()->property(QStringLiteral("size")).toULongLong();
}

QString FakeVolume::encryptedContainerUdi() const
{
    return QString();
}
