/*
 * Keeps the mount state in the device alone: setup() and teardown() only write the property, and
 * the device's change signal leads back to onPropertyChanged(), which announces it. Direct writes
 * by a test driver take the same path.
 */
#include <Hardel/private/fakestorageaccess.h>

#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

namespace
{
// Made once: a look-up over every storage access asks this of each.
const QString &mountedKey()
{
    static const QString key = QStringLiteral("isMounted");
    return key;
}
}

FakeStorageAccess::FakeStorageAccess(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    // Without this connection the property would still switch, but accessibilityChanged() would
    // not be emitted for it.
    connect(device, &FakeDevice::propertyChanged, this, &FakeStorageAccess::onPropertyChanged);
}

FakeStorageAccess::~FakeStorageAccess() = default;

bool FakeStorageAccess::isAccessible() const
{
    return isAccessibleOn(simulatedDevice());
}

QString FakeStorageAccess::filePath() const
{
    return filePathOn(simulatedDevice());
}

bool FakeStorageAccess::isAccessibleOn(const FakeDevice *device)
{
    return device->property(mountedKey()).toBool();
}

QString FakeStorageAccess::filePathOn(const FakeDevice *device)
{
    // Read without looking at the mount state, so a path can be returned while the device is not
    // mounted.
    return device->property(QStringLiteral("mountPoint")).toString();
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
    // Refusing before the write means that a failed call changes no property and so causes no
    // announcement.
    if (simulatedDevice()->isBroken() || isAccessible()) {
        return false;
    }
    // Announced through onPropertyChanged() before this returns.
    simulatedDevice()->setProperty(mountedKey(), true);
    return true;
}

bool FakeStorageAccess::teardown()
{
    if (simulatedDevice()->isBroken() || !isAccessible()) {
        return false;
    }
    simulatedDevice()->setProperty(mountedKey(), false);
    return true;
}

void FakeStorageAccess::onPropertyChanged(const QMap<QString, int> &changes)
{
    // Added, modified or removed alike: a test driver may switch the property directly.
    if (changes.contains(mountedKey())) {
        // The state is read back from the device and the kind of change in the map is ignored, so
        // the device must already hold the new value when it emits propertyChanged().
        Q_EMIT accessibilityChanged(isAccessible(), simulatedDevice()->udi());
    }
}
