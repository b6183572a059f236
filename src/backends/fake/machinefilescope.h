#ifndef HARDEL_MACHINEFILESCOPE_H
#define HARDEL_MACHINEFILESCOPE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Hardel
{
class MachineFileScopePrivate;

/**
 * \brief Chooses the machine description file that the calling thread's first use of the
 * library reads, for as long as the scope lives.
 * \headerfile machinefilescope.h <Hardel/MachineFileScope>
 *
 * The library reads `HARDEL_FAKEHW` once per thread, when the thread first uses it. A
 * MachineFileScope sets the variable to @p machineFile and, when it goes, restores the value it
 * had before, or unsets it again if it was not set: on every path out of the scope, a failing
 * QVERIFY's early return included. Make the thread's first use inside the scope; making a
 * SimulatedMachine there is enough:
 *
 * \code
 * void TestMyApp::initTestCase()
 * {
 *     Hardel::MachineFileScope scope(QFINDTESTDATA("machine.xml"));
 *     QVERIFY(Hardel::SimulatedMachine().isValid());
 * }
 * \endcode
 *
 * When the thread already uses the library, its devices stay as they are and the file is not
 * read; the scope says so with a warning. The variable belongs to the whole process: threads
 * that first use the library while the scope lives read the file too.
 */
class HARDEL_EXPORT MachineFileScope
{
public:
    /// Sets `HARDEL_FAKEHW` to @p machineFile; warns when the calling thread uses the library already.
    explicit MachineFileScope(const QString &machineFile);
    /// Restores `HARDEL_FAKEHW` as it was, or unsets it when it was not set.
    ~MachineFileScope();

    /// Whether the calling thread had no device registry yet, so that its first use reads the file.
    bool isEffective() const;

private:
    Q_DISABLE_COPY(MachineFileScope)
    QScopedPointer<MachineFileScopePrivate> d;
};
}

#endif
