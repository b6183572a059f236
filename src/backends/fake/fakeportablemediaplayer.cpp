/*
 * Serves protocol and driver lists by splitting device properties with the same FakeWords rule
 * that word tables use, but returns the pieces as text without checking them against a table.
 */
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakeportablemediaplayer.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel::Backends::Fake;

FakePortableMediaPlayer::FakePortableMediaPlayer(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakePortableMediaPlayer::~FakePortableMediaPlayer() = default;

QStringList FakePortableMediaPlayer::supportedProtocols() const
{
    // Text without a comma comes back as a single entry, so an empty text gives one empty string
    // and not an empty list.
    return FakeWords::pieces(FakeWords::SimplifiedCommaList,
                             simulatedDevice()->property(QStringLiteral("supportedProtocols")).toString());
}

QStringList FakePortableMediaPlayer::supportedDrivers(QString protocol) const
{
    // The same drivers are listed whatever protocol is asked for.
    Q_UNUSED(protocol)
    return FakeWords::pieces(FakeWords::SimplifiedCommaList,
                             simulatedDevice()->property(QStringLiteral("supportedDrivers")).toString());
}

QVariant FakePortableMediaPlayer::driverHandle(const QString &driver) const
{
    Q_UNUSED(driver)
    return QVariant();
}
