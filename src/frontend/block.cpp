/*
 * Passes each question to the backend object, answering 0 or an empty string without one.
 */
#include <Hardel/Ifaces/block.h>
#include <Hardel/block.h>
#include <Hardel/private/block_p.h>

using namespace Hardel;

// Device::createFrontendInterface() calls this only after backendObject has answered the
// Ifaces::Block identifier.
Block::Block(QObject *backendObject)
    : DeviceInterface(*new BlockPrivate(), backendObject)
{
}

Block::~Block() = default;

int Block::deviceMajor() const
{
    return d_func()->call(0, &Ifaces::Block::deviceMajor);
}

int Block::deviceMinor() const
{
    return d_func()->call(0, &Ifaces::Block::deviceMinor);
}

QString Block::device() const
{
    return d_func()->call(QString(), &Ifaces::Block::device);
}
