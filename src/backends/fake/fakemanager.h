#ifndef HARDEL_BACKENDS_FAKE_FAKEMANAGER_H
#define HARDEL_BACKENDS_FAKE_FAKEMANAGER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/Ifaces/mountedstorage.h>
#include <Hardel/Ifaces/shareddevices.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QScopedPointer>
#include <QtXml/QDomElement>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeDevice;

/**
 * The simulated backend's manager: reads the machine description file once, in its
 * constructor, and simulates hot-plug through the slots plug() and unplug().
 */
class HARDEL_EXPORT FakeManager : public Ifaces::DeviceManager, public Ifaces::MountedStorage, public Ifaces::SharedDevices
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::MountedStorage Hardel::Ifaces::SharedDevices)

public:
    FakeManager(QObject *parent, const QString &xmlFile);
    ~FakeManager() override;

    QString managedPrefix() const override;
    QSet<Hardel::DeviceInterface::Type> offeredTypes() const override;
    QStringList allUdis() const override;
    QStringList selectUdis(const QString &parentUdi, Hardel::DeviceInterface::Type type) const override;
    QObject *makeDeviceObject(const QString &udi) override;
    /// Read from the devices of the table, which every device object of one UDI shares.
    QVector<Entry> mountedStorage() const override;
    /// The table's device, whose state every device object of its UDI shares.
    const Ifaces::Device *sharedDevice(const QString &udi) const override;

    /// The manager's own device object for @p udi (not a copy), or null. The manager keeps it.
    virtual FakeDevice *loadedDevice(const QString &udi) const;

    /// Whether the last read of the machine file succeeded: false when the file could not be
    /// opened or was refused, and the manager therefore holds none of its devices.
    bool isMachineFileLoaded() const;

public Q_SLOTS:
    void plug(const QString &udi);
    void unplug(const QString &udi);

private Q_SLOTS:
    void parseMachineFile();
    Hardel::Backends::Fake::FakeDevice *parseDeviceElement(const QDomElement &element);

private:
    void storeDevice(FakeDevice *device);
    // Forgets what was made from the table (listings, its order) and tells the sharers.
    void tableChanged();
    // Deletes every device held, without a word to anyone.
    void removeAllDevices();

    class Private;
    QScopedPointer<Private> d;
};
}
}
}

#endif
