/*
 * Gives the block interface its device numbers and device name by converting properties of the
 * simulated device at each call; a number that does not convert reads as 0.
 */
#include <Hardel/private/fakeblock.h>

#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

FakeBlock::FakeBlock(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBlock::~FakeBlock() = default;

int FakeBlock::deviceMajor() const
{
    return simulatedDevice()->property(QStringLiteral("major")).toInt();
}

int FakeBlock::deviceMinor() const
{
    return simulatedDevice()->property(QStringLiteral("minor")).toInt();
}

QString FakeBlock::device() const
{
    return simulatedDevice()->property(QStringLiteral("device")).toString();
}
