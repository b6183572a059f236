// Runs tst_*.qml against the plug-ins in the build tree, with the simulated machine of the QML
// tests; the cases drive it through the testing module.

#include <Hardel/MachineFileScope>

#include <QtQml/QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace
{
class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() = default;

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR)); }

private:
    // The test cases are the thread's first users of the library, while the runner lives.
    const Hardel::MachineFileScope m_machineFile{QStringLiteral(HARDEL_TEST_DATA "/qmldevices.xml")};
};
}

QUICK_TEST_MAIN_WITH_SETUP(devices, Setup)

#include "tst_devicesqml.moc"
