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
 * \brief Raw access to a device's backend property table, with notifications of property
 * changes and of conditions the backend raises.
 * \headerfile genericinterface.h <Hardel/GenericInterface>
 *
 * Keys and values are the backend's own. Every simulated device offers this interface; its
 * properties are those of the machine description file (values read from the file are strings),
 * and propertyChanged() reports every change a test driver makes, mounting included.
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

    /// Deleted by the device that owns it, never by the caller.
    ~GenericInterface() override;

    /// The DeviceInterface::Type of this class, for Device::as<GenericInterface>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::GenericInterface; }

    /// The backend's value for \p key; an invalid QVariant without a backend.
    QVariant property(const QString &key) const;
    /// Every backend property; empty without a backend.
    QMap<QString, QVariant> allProperties() const;
    /// Whether the backend has \p key; false without a backend.
    bool propertyExists(const QString &key) const;

Q_SIGNALS:
    /// Keys that changed, each with its PropertyChange code. The new values are readable by now.
    void propertyChanged(const QMap<QString, int> &changes);
    /// The backend reports the named \p condition of the device, with a \p reason, both as text.
    void conditionRaised(const QString &condition, const QString &reason);

private:
    explicit GenericInterface(QObject *backendObject);
    friend class Device;
};
}

#endif
