#ifndef HARDEL_QML_MATCHGATE_P_H
#define HARDEL_QML_MATCHGATE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the QML plug-in
// and its tests, and may change from version to version.
//

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>

#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>
#include <QtCore/QVector>

namespace Hardel
{
class Predicate;

/**
 * A quick test that a predicate cannot match a device, so that the sets of a thread need not
 * each evaluate their predicate on every added device.
 *
 * The gate holds the tests (interface checks and property equalities) of which a matching
 * device passes at least one: for an OR those of both operands, for an AND those of its first
 * operand (a device failing them fails the AND). The gate reads nothing the predicate would not
 * read on the same device, so it makes no interface object the predicate would not make (an
 * OR's second tests are read only when the first have failed, and then the predicate reads the
 * second operand too). Each test reads the device as the predicate would,
 * through a Readings record that the sets checking one added device share, so that a property
 * read for one set answers the others. The gate says "may match" whenever it cannot tell.
 */
class MatchGate
{
public:
    /**
     * What an added device answers the gates of a thread: whether it offers a type, its typed
     * interfaces and their property values, each asked once. forget() drops them all, for when
     * code that may change the device has run (a set's signals).
     */
    class Readings
    {
    public:
        /// Reads @p device, which must outlive the record.
        explicit Readings(const Device &device)
            : m_device(device)
        {
        }

        bool offers(DeviceInterface::Type type);
        const DeviceInterface *interface(DeviceInterface::Type type);
        /// The value of @p property of the typed interface @p type. Null when the device has no
        /// such interface or property (no match then); @p known false for a property of an
        /// enumeration type, which the predicate compares otherwise. Valid until the next read.
        /// @p hash receives the qHash() of a text value.
        const QVariant *read(DeviceInterface::Type type, const QString &property, bool *known, uint *hash);
        void forget();

    private:
        enum State : quint8 { Unasked, Yes, No };
        struct Reading {
            DeviceInterface::Type type;
            QString property;
            bool present;
            bool known;
            uint hash;
            QVariant value;
        };
        static constexpr int typeSlots = 16;

        const Device &m_device;
        State m_offers[typeSlots] = {};
        State m_interfaceAsked[typeSlots] = {};
        const DeviceInterface *m_interfaces[typeSlots] = {};
        QVector<Reading> m_readings;
    };

    explicit MatchGate(const Predicate &predicate);

    /// False only when the predicate does not match the device that @p readings read.
    bool mayMatch(Readings &readings) const;
    /// Whether mayMatch() is the predicate's own answer (a lone interface check).
    bool isExact() const { return m_exact; }

private:
    enum class Kind : quint8 {
        Offers,   // the device offers the type (an interface check)
        Interface, // the device has the typed interface (a property check of another kind)
        Equals    // the property of the typed interface equals the value
    };
    struct Test {
        Kind kind;
        DeviceInterface::Type type;
        QString property; // shared by the tests of every gate reading it
        QVariant value;
        uint hash; // of a text value
    };
    static bool equals(const QVariant &actual, uint actualHash, const Test &test);
    struct Tests {
        bool always = false; // nothing is known: every device may match
        // Otherwise a matching device passes one of these (none: never). Most gates hold one or
        // two: inside the set, where hot-plug finds them without another look-up in memory.
        QVarLengthArray<Test, 2> any;
    };
    static Tests testsOf(const Predicate &predicate, int depth);

    Tests m_tests;
    bool m_exact = false;
};
}

#endif
