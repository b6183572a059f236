/*
 * Chooses the backend manager for one registry from environment variables and owns it until
 * destruction. Until loadManagers() has run, managerList() is empty; a run adds one manager at
 * most, and a second run would add to the list, not replace it.
 */
#include <Hardel/private/managerbase_p.h>

#include <Hardel/private/fakemanager.h>
#ifdef HARDEL_HAVE_BACKEND_LINUX
#include <Hardel/private/linuxmanager.h>
#endif

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

using namespace Hardel;

ManagerBasePrivate::ManagerBasePrivate() = default;

ManagerBasePrivate::~ManagerBasePrivate()
{
    // Emptied before the deletions, so that a managerList() call made while a backend is being
    // destroyed finds no dangling pointers.
    const QList<QObject *> backends = m_backends;
    m_backends.clear();
    for (QObject *backend : backends) {
        delete backend;
    }
}

namespace
{
Q_LOGGING_CATEGORY(lcManagerBase, "bx.hardel.frontend.managerbase", QtWarningMsg)
}

void ManagerBasePrivate::loadManagers()
{
    // A simulated machine, when one is named, is all a thread sees.
    const QString machineFile = QString::fromLocal8Bit(qgetenv("HARDEL_FAKEHW"));
    if (!machineFile.isEmpty()) {
        m_backends.append(new Backends::Fake::FakeManager(nullptr, machineFile));
        return;
    }
    QString backend = QString::fromLocal8Bit(qgetenv("HARDEL_BACKEND"));
    // An unset variable and an empty one read alike, so both select the built-in default.
    if (backend.isEmpty()) {
        backend = QStringLiteral(HARDEL_DEFAULT_BACKEND);
    }
    // Chosen on purpose, so unlike an unknown name it leaves the list empty without a warning.
    if (backend == QLatin1String("none")) {
        return;
    }
    if (backend == QLatin1String("linux")) {
#ifdef HARDEL_HAVE_BACKEND_LINUX
        m_backends.append(new Backends::Linux::LinuxManager(nullptr));
#else
        qCWarning(lcManagerBase) << "Backend \"linux\" named by HARDEL_BACKEND is not built in - no devices";
#endif
        return;
    }
    qCWarning(lcManagerBase, "Unknown backend \"%s\" in HARDEL_BACKEND - no devices", qUtf8Printable(backend));
}

QList<QObject *> ManagerBasePrivate::managerList() const
{
    return m_backends;
}
