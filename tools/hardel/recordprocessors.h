#ifndef HARDEL_TOOLS_RECORDPROCESSORS_H
#define HARDEL_TOOLS_RECORDPROCESSORS_H

#include "recordeddevice.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Hardel
{
namespace Tools
{
class RecordFiles;

/**
 * Records one device per processor of /proc/cpuinfo: its number, its highest speed in MHz (from
 * cpufreq, else the speed cpuinfo shows), whether its frequency can change (cpufreq offers more
 * than one), and its instruction-set flags as the words of the simulated processor.
 */
class RecordProcessors
{
public:
    explicit RecordProcessors(const RecordFiles &files);

    QList<RecordedDevice> record(const QString &computerUdi) const;

    /// The instruction-set words for the flags (or ARM features) of one processor, in table order.
    static QString instructionSetWords(const QStringList &flags);

private:
    const RecordFiles &m_files;
};
}
}

#endif
