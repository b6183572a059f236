#ifndef HARDEL_BACKENDS_FAKE_FAKEWORDS_H
#define HARDEL_BACKENDS_FAKE_FAKEWORDS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and tools that
// read or check machine description files, and may change from version to version.
//

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * The words that the simulated interfaces understand in machine description files, in one
 * place, so that the simulated backend and the machine-file checker cannot disagree.
 */
class HARDEL_EXPORT FakeWords
{
public:
    enum ListRule {
        SingleWord,          ///< the whole text is one word, compared exactly
        SimplifiedCommaList, ///< white space simplified, then split at commas; flags are OR-ed
        CommaList            ///< split at commas as written; flags are OR-ed
    };

    struct Word {
        const char *text;
        int value;
    };

    struct Table {
        DeviceInterface::Type interfaceType; ///< the interface that reads the key
        const char *key;                     ///< the property key
        ListRule rule;
        int fallback;                        ///< the value of a text that matches no word
        QList<Word> words;
    };

    /// Every word table, in a fixed order.
    static const QList<Table> &tables();
    /// The table read by @p interfaceType for @p key, or null.
    static const Table *table(DeviceInterface::Type interfaceType, const QString &key);

    /**
     * The value of @p text under the table for @p interfaceType and @p key: the matching word's
     * value (or the table's fallback) for a single word, the OR of every matching piece's flag
     * for a list (0 when nothing matches).
     */
    static int value(DeviceInterface::Type interfaceType, const QString &key, const QString &text);

    /// The word written for @p value in the table, or a null string.
    static QString word(DeviceInterface::Type interfaceType, const QString &key, int value);

    /// The pieces of @p text as the table's rule splits them (one piece for a single word).
    static QStringList pieces(ListRule rule, const QString &text);
};
}
}
}

#endif
