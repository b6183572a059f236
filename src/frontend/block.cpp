#include <Hardel/Ifaces/block.h>
#include <Hardel/block.h>
#include <Hardel/private/block_p.h>

using namespace Hardel;

Block::Block(QObject *backendObject)
    : DeviceInterface(*new BlockPrivate(), backendObject)
{
}

Block::~Block() = default;

int Block::deviceMajor() const
{
    Q_D(const Block);
    return d->call<Ifaces::Block>(0, &Ifaces::Block::deviceMajor);
}

int Block::deviceMinor() const
{
    Q_D(const Block);
    return d->call<Ifaces::Block>(0, &Ifaces::Block::deviceMinor);
}

QString Block::device() const
{
    Q_D(const Block);
    return d->call<Ifaces::Block>(QString(), &Ifaces::Block::device);
}
