#ifndef HARDEL_FLAGVARIANT_P_H
#define HARDEL_FLAGVARIANT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// typed interfaces, and may change from version to version.
//

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

namespace Hardel
{
/**
 * The number that @p value holds, in @p number: an enumeration or a flag set (QFlags holds one
 * integer) is a plain integer underneath, read as such, since a registered flag type need not
 * convert to a number; any other value as it converts. False when it holds no number.
 */
inline bool integerOf(const QVariant &value, qint64 *number)
{
    if (!value.isValid()) {
        return false;
    }
    if (value.userType() >= QMetaType::User) {
        switch (QMetaType::sizeOf(value.userType())) {
        case 4:
            *number = *static_cast<const qint32 *>(value.constData());
            return true;
        case 8:
            *number = *static_cast<const qint64 *>(value.constData());
            return true;
        default:
            return false;
        }
    }
    bool ok = false;
    const qlonglong converted = value.toLongLong(&ok);
    if (ok) {
        *number = converted;
    }
    return ok;
}

/**
 * Makes a flag-set property read the same whoever asked first. Without this, QObject::property()
 * gives a plain int until something registers the flag type (value<Flags>() does), and from then
 * on a variant of the flag type whose toInt() is 0. Registering the type with its numeric
 * conversions up front gives one answer: the flag type, convertible to numbers.
 * Call once per type (converters may be registered only once).
 */
template<class Flags>
bool registerFlagConversions()
{
    using Int = typename Flags::Int;
    QMetaType::registerConverter<Flags, int>([](Flags flags) { return int(Int(flags)); });
    QMetaType::registerConverter<Flags, uint>([](Flags flags) { return uint(Int(flags)); });
    QMetaType::registerConverter<Flags, qlonglong>([](Flags flags) { return qlonglong(Int(flags)); });
    QMetaType::registerConverter<Flags, qulonglong>([](Flags flags) { return qulonglong(Int(flags)); });
    QMetaType::registerConverter<int, Flags>([](int bits) { return Flags(Int(bits)); });
    return true;
}
}

#endif
