/*
 * Adds the optical drive's answers to those inherited from FakeStorage, reading the simulated
 * device's properties at each call. Media and write speeds are stored as text and split or
 * translated through FakeWords.
 */
#include <Hardel/private/fakecdrom.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

FakeCdrom::FakeCdrom(FakeDevice *device)
    : FakeStorage(device)
{
}

FakeCdrom::~FakeCdrom() = default;

Hardel::OpticalDrive::MediumTypes FakeCdrom::supportedMedia() const
{
    const QString key = QStringLiteral("supportedMedia");
    return Hardel::OpticalDrive::MediumTypes(
        FakeWords::value(Hardel::DeviceInterface::OpticalDrive, key, simulatedDevice()->property(key).toString()));
}

int FakeCdrom::readSpeed() const
{
    return simulatedDevice()->property(QStringLiteral("readSpeed")).toInt();
}

int FakeCdrom::writeSpeed() const
{
    return simulatedDevice()->property(QStringLiteral("writeSpeed")).toInt();
}

QList<int> FakeCdrom::writeSpeeds() const
{
    // Split like the media list; a piece that is no number still takes its place, as 0.
    const QStringList pieces = FakeWords::pieces(FakeWords::SimplifiedCommaList,
                                                 simulatedDevice()->property(QStringLiteral("writeSpeeds")).toString());
    QList<int> speeds;
    speeds.reserve(pieces.size());
    for (const QString &piece : pieces) {
        // toInt() gives 0 on failure, so the pieces "48", "fast" and "16" become 48, 0 and 16, and
        // each speed keeps the index of its piece.
        speeds.append(piece.toInt());
    }
    return speeds;
}

// Reports failure at once, without changing a property or emitting a signal.
bool FakeCdrom::eject()
{
    return false;
}
