#include <Hardel/machinefilescope.h>

#include <Hardel/private/devicemanager_p.h>

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>

using namespace Hardel;

namespace
{
const char machineFileVariable[] = "HARDEL_FAKEHW";
}

namespace Hardel
{
class MachineFileScopePrivate
{
public:
    QByteArray previous;
    bool wasSet = false;
    bool effective = false;
};
}

MachineFileScope::MachineFileScope(const QString &machineFile)
    : d(new MachineFileScopePrivate)
{
    d->wasSet = qEnvironmentVariableIsSet(machineFileVariable);
    d->previous = qgetenv(machineFileVariable);
    d->effective = !DeviceManagerPrivate::hasInstance();
    if (!d->effective) {
        qWarning() << Q_FUNC_INFO << "This thread uses the library already; its devices stay as they are and the machine file is not read:"
                   << machineFile;
    }
    qputenv(machineFileVariable, QFile::encodeName(machineFile));
}

MachineFileScope::~MachineFileScope()
{
    if (d->wasSet) {
        qputenv(machineFileVariable, d->previous);
    } else {
        qunsetenv(machineFileVariable);
    }
}

bool MachineFileScope::isEffective() const
{
    return d->effective;
}
