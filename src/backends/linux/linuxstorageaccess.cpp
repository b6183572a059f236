/*
 * Presents a volume's mount state and hands mount and unmount requests to UDisks2Actions. The
 * getters read the device data, while setup() and teardown() only start a request whose outcome
 * arrives later by signal. The constructor joins two signal sources, the record and the actions
 * object, to this object's own signals.
 */
#include <Hardel/private/linuxstorageaccess.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/udisks2actions.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxStorageAccess::LinuxStorageAccess(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
    // The record's signal carries no UDI, so the lambda adds it. With this as context, the
    // connection ends when this object is destroyed.
    connect(record(), &LinuxDeviceRecord::accessibilityChanged, this, [this](bool accessible) { Q_EMIT accessibilityChanged(accessible, deviceUdi()); });
    // Made after the forwarding above, so that accessibilityChanged precedes setupDone.
    m_actions = new UDisks2Actions(record(), this);
    connect(m_actions, &UDisks2Actions::setupRequested, this, &LinuxStorageAccess::setupRequested);
    connect(m_actions, &UDisks2Actions::setupDone, this, &LinuxStorageAccess::setupDone);
    connect(m_actions, &UDisks2Actions::teardownRequested, this, &LinuxStorageAccess::teardownRequested);
    connect(m_actions, &UDisks2Actions::teardownDone, this, &LinuxStorageAccess::teardownDone);
}

LinuxStorageAccess::~LinuxStorageAccess() = default;

bool LinuxStorageAccess::isAccessible() const
{
    return data().accessible;
}

QString LinuxStorageAccess::filePath() const
{
    return data().mountPath;
}

bool LinuxStorageAccess::isIgnored() const
{
    return data().ignored;
}

bool LinuxStorageAccess::isEncrypted() const
{
    return data().encrypted;
}

bool LinuxStorageAccess::setup()
{
    return m_actions->setup();
}

bool LinuxStorageAccess::teardown()
{
    return m_actions->teardown();
}
