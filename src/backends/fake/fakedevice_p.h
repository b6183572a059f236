#ifndef HARDEL_BACKENDS_FAKE_FAKEDEVICE_P_H
#define HARDEL_BACKENDS_FAKE_FAKEDEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the simulated
// backend and its test drivers, and may change from version to version.
//

#include <Hardel/private/fakedevice.h>

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// The state that every copy of one simulated device shares; its signals reach every copy.
class HARDEL_EXPORT FakeDevice::Private : public QObject
{
    Q_OBJECT

public:
    Private(const QString &udi, const QMap<QString, QVariant> &propertyMap);
    ~Private() override;

    QString udi;
    QMap<QString, QVariant> propertyMap;
    QStringList interfaceList;
    bool locked = false;
    QString lockReason;
    bool broken = false;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
};
}
}
}

#endif
