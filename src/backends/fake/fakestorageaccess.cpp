#include <Hardel/private/fakestorageaccess.h>

#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

namespace
{
const char mountedKey[] = "isMounted";
}

FakeStorageAccess::FakeStorageAccess(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    connect(device, &FakeDevice::propertyChanged, this, &FakeStorageAccess::onPropertyChanged);
}

FakeStorageAccess::~FakeStorageAccess() = default;

bool FakeStorageAccess::isAccessible() const
{
    return simulatedDevice()->property(QLatin1String(mountedKey)).toBool();
}

QString FakeStorageAccess::filePath() const
{
    return simulatedDevice()->property(QStringLiteral("mountPoint")).toString();
}

bool FakeStorageAccess::isIgnored() const
{
    return simulatedDevice()->property(QStringLiteral("isIgnored")).toBool();
}

bool FakeStorageAccess::isEncrypted() const
{
    return simulatedDevice()->property(QStringLiteral("isEncrypted")).toBool();
}

bool FakeStorageAccess::setup()
{
    if (simulatedDevice()->isBroken() || isAccessible()) {
        return false;
    }
    // Announced through onPropertyChanged() before this returns.
    simulatedDevice()->setProperty(QLatin1String(mountedKey), true);
    return true;
}

bool FakeStorageAccess::teardown()
{
    if (simulatedDevice()->isBroken() || !isAccessible()) {
        return false;
    }
    simulatedDevice()->setProperty(QLatin1String(mountedKey), false);
    return true;
}

void FakeStorageAccess::onPropertyChanged(const QMap<QString, int> &changes)
{
    // Added, modified or removed alike: a test driver may switch the property directly.
    if (changes.contains(QLatin1String(mountedKey))) {
        Q_EMIT accessibilityChanged(isAccessible(), simulatedDevice()->udi());
    }
}
