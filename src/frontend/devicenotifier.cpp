/*
 * Hands out the calling thread's device manager as its hot-plug notifier.
 */
#include <Hardel/devicenotifier.h>
#include <Hardel/private/devicemanager_p.h>

using namespace Hardel;

DeviceNotifier *DeviceNotifier::instance()
{
    return DeviceManagerPrivate::instance();
}
