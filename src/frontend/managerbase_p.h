#ifndef HARDEL_MANAGERBASE_P_H
#define HARDEL_MANAGERBASE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QList>
#include <QtCore/QObject>

namespace Hardel
{
/**
 * The backend managers of one thread's registry, in load order. Test drivers reach the
 * simulated one through Hardel::SimulatedMachine.
 */
class HARDEL_EXPORT ManagerBasePrivate
{
public:
    ManagerBasePrivate();
    virtual ~ManagerBasePrivate();

    void loadManagers();
    QList<QObject *> managerList() const;

private:
    Q_DISABLE_COPY(ManagerBasePrivate)
    QList<QObject *> m_backends;
};
}

#endif
