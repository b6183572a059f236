/*
 * Supplies the default answers a backend device inherits, and derives its object path from udi().
 */
#include <Hardel/Ifaces/device.h>

using namespace Hardel::Ifaces;

Device::Device(QObject *parent)
    : QObject(parent)
{
}

Device::~Device() = default;

QString Device::parentUdi() const
{
    return QString();
}

QString Device::displayName() const
{
    return description();
}

QString Device::objectPath() const
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = udi().toUtf8();
    QByteArray encoded;
    // Worst case, every byte becomes three characters.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned, since a negative char would give a negative index into hex.
        const uchar b = uchar(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            encoded.append(c);
        } else {
            // '_' is escaped too, so distinct UDIs stay distinct: "/a_b" gives "_2Fa_5Fb".
            encoded.append('_');
            encoded.append(hex[b >> 4]);
            encoded.append(hex[b & 0xf]);
        }
    }
    return QStringLiteral("/org/brunto/hardel/Device_") + QString::fromLatin1(encoded);
}
