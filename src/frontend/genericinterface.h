#ifndef HARDEL_GENERICINTERFACE_H
#define HARDEL_GENERICINTERFACE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QMap>
#include <QtCore/QVariant>

namespace Hardel
{
class GenericInterfacePrivate;
class Device;

/**
 * Raw access to a device's backend property table, with notifications of property changes and
 * of conditions the backend raises. Every simulated device offers it.
 */
class HARDEL_EXPORT GenericInterface : public DeviceInterface
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(GenericInterface)

public:
    /// What happened to a key of a propertyChanged() map.
    enum PropertyChange : int {
        PropertyModified = 0, ///< the key existed and was given a value
        PropertyAdded = 1,    ///< the key did not exist and was given a value
        PropertyRemoved = 2   ///< the key was removed
    };
    Q_ENUM(PropertyChange)

    ~GenericInterface() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::GenericInterface; }

    /// The backend's value for @p key; an invalid QVariant without a backend.
    QVariant property(const QString &key) const;
    /// Every backend property; empty without a backend.
    QMap<QString, QVariant> allProperties() const;
    /// Whether the backend has @p key; false without a backend.
    bool propertyExists(const QString &key) const;

Q_SIGNALS:
    /// Keys that changed, each with its PropertyChange code.
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);

private:
    explicit GenericInterface(QObject *backendObject);
    friend class Device;
};
}

#endif
