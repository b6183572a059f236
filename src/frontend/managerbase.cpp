#include <Hardel/private/managerbase_p.h>

#include <Hardel/private/fakemanager.h>

#include <QtCore/QString>
#include <QtCore/QtGlobal>

using namespace Hardel;

ManagerBasePrivate::ManagerBasePrivate() = default;

ManagerBasePrivate::~ManagerBasePrivate()
{
    const QList<QObject *> backends = m_backends;
    m_backends.clear();
    for (QObject *backend : backends) {
        delete backend;
    }
}

void ManagerBasePrivate::loadManagers()
{
    const QString machineFile = QString::fromLocal8Bit(qgetenv("HARDEL_FAKEHW"));
    if (!machineFile.isEmpty()) {
        m_backends.append(new Backends::Fake::FakeManager(nullptr, machineFile));
    }
}

QList<QObject *> ManagerBasePrivate::managerList() const
{
    return m_backends;
}
