#ifndef HARDEL_TOOLS_RECORDPOWER_H
#define HARDEL_TOOLS_RECORDPOWER_H

#include "recordeddevice.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Hardel
{
namespace Tools
{
class RecordFiles;

/**
 * Records the power supplies of /sys/class/power_supply. Batteries and UPSes offer the Battery
 * interface; the simulated battery's figures are in these units: energies in Wh, the energy rate
 * in W, voltages in V, temperatures in degrees Celsius, times in seconds. The charge levels are
 * the kernel's percentage against a full level of 100, or, without it, the energy (mWh) or
 * charge (mAh) now against full. Other supplies (mains, USB) are plain devices with their type
 * and whether they are online.
 *
 * A figure the kernel does not give is left out, so it reads as the interface's default; the
 * remaining time is -1 (unknown) unless the battery is discharging and its time to empty is
 * known. Times the kernel does not give are estimated from the energy and the rate.
 */
class RecordPower
{
public:
    explicit RecordPower(const RecordFiles &files);

    QList<RecordedDevice> record(const QString &computerUdi) const;

private:
    RecordedDevice battery(const QString &name, const QString &dir, const QString &type, const QString &computerUdi) const;

    const RecordFiles &m_files;
};
}
}

#endif
