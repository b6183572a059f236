// Runs tst_*.qml against the plug-in in the build tree, with the simulated machine of the QML
// tests and a `machine` object that plugs and unplugs its devices.

#include <Hardel/devicenotifier.h>
#include <Hardel/SimulatedMachine>
#include <Hardel/private/fakemanager.h>

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace
{
class Machine : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool unplug(const QString &udi) { return QMetaObject::invokeMethod(manager(), "unplug", Q_ARG(QString, udi)); }
    Q_INVOKABLE bool plug(const QString &udi) { return QMetaObject::invokeMethod(manager(), "plug", Q_ARG(QString, udi)); }

private:
    static QObject *manager()
    {
        return Hardel::SimulatedMachine().manager();
    }
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/qmldevices.xml")); }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral(HARDEL_QML_BUILD_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("machine"), &m_machine);
    }

private:
    Machine m_machine;
};
}

QUICK_TEST_MAIN_WITH_SETUP(devices, Setup)

#include "tst_devicesqml.moc"
