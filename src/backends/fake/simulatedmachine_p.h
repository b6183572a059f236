#ifndef HARDEL_SIMULATEDMACHINE_P_H
#define HARDEL_SIMULATEDMACHINE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It may change from version to version.
//

#include <Hardel/private/fakemanager.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSharedData>
#include <QtCore/QString>

namespace Hardel
{
/// One thread's simulated machine, shared by every SimulatedMachine handle of the thread.
class SimulatedMachinePrivate : public QSharedData
{
public:
    struct Descendant {
        QString udi;
        int depth; ///< 1 for a child
    };

    /// The calling thread's record, made with its registry's simulated manager on first use.
    static SimulatedMachinePrivate *forThisThread();

    QList<Descendant> descendants(const QString &udi) const;

    QPointer<Backends::Fake::FakeManager> manager;
    /// What the last unplug of a device took out with it.
    QHash<QString, QList<Descendant>> unpluggedWith;
};
}

#endif
