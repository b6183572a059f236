/*
 * Hands the parent to QObject, which deletes the manager along with that parent.
 */
#include <Hardel/Ifaces/devicemanager.h>

using namespace Hardel::Ifaces;

DeviceManager::DeviceManager(QObject *parent)
    : QObject(parent)
{
}

DeviceManager::~DeviceManager() = default;
