#ifndef HARDEL_TESTS_MACHINEENVIRONMENT_H
#define HARDEL_TESTS_MACHINEENVIRONMENT_H

// The tests' one way of choosing the simulated machine for a while.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <optional>

namespace TestCommon
{
/**
 * Sets HARDEL_FAKEHW, or unsets it for std::nullopt, for the registries made while it lives
 * (a registry reads it once, when its thread first calls the library), and restores the old
 * value afterwards.
 */
class MachineEnvironment
{
public:
    explicit MachineEnvironment(const std::optional<QByteArray> &value)
        : m_old(qgetenv("HARDEL_FAKEHW"))
        , m_wasSet(qEnvironmentVariableIsSet("HARDEL_FAKEHW"))
    {
        if (value) {
            qputenv("HARDEL_FAKEHW", *value);
        } else {
            qunsetenv("HARDEL_FAKEHW");
        }
    }
    explicit MachineEnvironment(const QString &path)
        : MachineEnvironment(std::optional<QByteArray>(QFile::encodeName(path)))
    {
    }
    ~MachineEnvironment()
    {
        if (m_wasSet) {
            qputenv("HARDEL_FAKEHW", m_old);
        } else {
            qunsetenv("HARDEL_FAKEHW");
        }
    }
    MachineEnvironment(const MachineEnvironment &) = delete;
    MachineEnvironment &operator=(const MachineEnvironment &) = delete;

private:
    QByteArray m_old;
    bool m_wasSet;
};
}

#endif
