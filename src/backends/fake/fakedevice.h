#ifndef HARDEL_BACKENDS_FAKE_FAKEDEVICE_H
#define HARDEL_BACKENDS_FAKE_FAKEDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/device.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QMap>
#include <QtCore/QSharedPointer>
#include <QtCore/QVariant>

#include <functional>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeDeviceProperties;

/**
 * A simulated device: a UDI and a property map from the machine description file. Copies made
 * with the copy constructor share one state record, so a change through any copy is seen and
 * announced by all of them.
 */
class HARDEL_EXPORT FakeDevice : public Ifaces::Device
{
    Q_OBJECT

public:
    FakeDevice(const QString &udi, const QMap<QString, QVariant> &propertyMap);
    /// A device as the machine file's reader gives it: the same as one made from the map.
    FakeDevice(const QString &udi, FakeDeviceProperties &&properties);
    FakeDevice(const FakeDevice &dev);
    ~FakeDevice() override;

public Q_SLOTS:
    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;

    virtual QVariant property(const QString &key) const;
    virtual QMap<QString, QVariant> allProperties() const;
    virtual bool propertyExists(const QString &key) const;
    virtual bool setProperty(const QString &key, const QVariant &value);
    virtual bool removeProperty(const QString &key);
    virtual bool lock(const QString &reason);
    virtual bool unlock();
    virtual bool isLocked() const;
    virtual QString lockReason() const;
    void setBroken(bool broken);
    bool isBroken() const;
    void raiseCondition(const QString &condition, const QString &reason);

public:
    bool offersInterface(const Hardel::DeviceInterface::Type &type) const override;
    QObject *makeInterfaceObject(const Hardel::DeviceInterface::Type &type) override;

    /**
     * Has @p hook called with every property change of the device, through whichever copy,
     * before the change is announced anywhere; an empty one removes it. It belongs to this
     * copy and goes with it. For the manager's own indexes: a connection per device would cost
     * more memory than the rest of the device's bookkeeping.
     */
    void setChangeHook(std::function<void(const QMap<QString, int> &)> hook);

    /**
     * Starts bringing in what a listing's first question reads of the device: at @p stage 0 its
     * record (read from this object), at 1 its loaded properties (read from the record). A
     * listing goes a few devices ahead, a stage at a time, so that each read finds the one
     * before it done.
     */
    void prefetch(int stage) const;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);

public:
    class Private;

private:
    void connectPrivate();
    QSharedPointer<Private> d;
};
}
}
}

#endif
