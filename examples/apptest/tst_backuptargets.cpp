// Runs tst_backuptargets.qml with QtQuickTest against the machine beside it. The scope names
// the machine file for as long as the runner lives, so the QML cases, the thread's first users
// of the library, read it.

#include <Hardel/MachineFileScope>

#include <QtQml/QQmlEngine>
#include <QtQuickTest/quicktest.h>

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // An installed Hardel puts its QML modules where Qt looks; this tree has them elsewhere.
#ifdef HARDEL_QML_IMPORT_DIR
        engine->addImportPath(QStringLiteral(HARDEL_QML_IMPORT_DIR));
#else
        Q_UNUSED(engine)
#endif
    }

private:
    const Hardel::MachineFileScope m_machineFile{QStringLiteral(APPTEST_SOURCE_DIR "/machine.xml")};
};

QUICK_TEST_MAIN_WITH_SETUP(backuptargets, Setup)

#include "tst_backuptargets.moc"
