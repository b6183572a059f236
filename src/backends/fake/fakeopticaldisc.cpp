/*
 * Reads the disc's own properties afresh on each call, turning words into enum values or flags
 * through FakeWords, and leaves what it shares with other volumes to FakeVolume.
 */
#include <Hardel/private/fakeopticaldisc.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// The key both selects the word table and names the property, so one spelling has to serve both; a
// key without a table gives 0.
int discWord(const FakeDevice *device, const QString &key)
{
    return FakeWords::value(Hardel::DeviceInterface::OpticalDisc, key, device->property(key).toString());
}
}

FakeOpticalDisc::FakeOpticalDisc(FakeDevice *device)
    : FakeVolume(device)
{
}

FakeOpticalDisc::~FakeOpticalDisc() = default;

Hardel::OpticalDisc::ContentTypes FakeOpticalDisc::availableContent() const
{
    // Pieces are taken as written: "audio,data" gives 1 | 2 = 3, but "audio, data" gives 1 because
    // the second piece keeps its space.
    return Hardel::OpticalDisc::ContentTypes(discWord(simulatedDevice(), QStringLiteral("availableContent")));
}

Hardel::OpticalDisc::DiscType FakeOpticalDisc::discType() const
{
    // Text that matches no word gives -1, since 0 is already the value of "cd_rom".
    return Hardel::OpticalDisc::DiscType(discWord(simulatedDevice(), QStringLiteral("discType")));
}

bool FakeOpticalDisc::isAppendable() const
{
    return simulatedDevice()->property(QStringLiteral("isAppendable")).toBool();
}

bool FakeOpticalDisc::isBlank() const
{
    return simulatedDevice()->property(QStringLiteral("isBlank")).toBool();
}

bool FakeOpticalDisc::isRewritable() const
{
    return simulatedDevice()->property(QStringLiteral("isRewritable")).toBool();
}

qulonglong FakeOpticalDisc::capacity() const
{
    return simulatedDevice()->property(QStringLiteral("capacity")).toULongLong();
}
