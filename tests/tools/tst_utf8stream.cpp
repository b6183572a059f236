// Output made as UTF-8 and written straight to a stream's device, against the stream's own
// conversion.

#include "jsonwriter.h"
#include "utf8stream.h"

#include <QtCore/QBuffer>
#include <QtCore/QTextStream>
#include <QtTest/QTest>

#include <type_traits>

using namespace Hardel::Tools;

class TestUtf8Stream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheStream_data();
    void sameAsTheStream();
    void jsonSameAsText();
    void jsonMembersAsKeysAndValues();
};

void TestUtf8Stream::sameAsTheStream_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<bool>("byteOrderMark");

    QTest::addRow("ASCII") << QStringList{QStringLiteral("one"), QStringLiteral(" two")} << false;
    QTest::addRow("beyond ASCII") << QStringList{QString::fromUtf8("Café "), QString::fromUtf8("日本語"), QString::fromUtf8("😀")}
                                  << false;
    // More than one large piece: written as they fill, between what the stream is given.
    QTest::addRow("several large pieces") << QStringList(QVector<QString>(3000, QString::fromUtf8("a line of forty bytes, é and 😀 too\n")).toList())
                                          << false;
    QTest::addRow("empty piece") << QStringList{QString(), QStringLiteral("z")} << false;
    // With a byte-order mark the stream writes, the bytes go through the stream.
    QTest::addRow("byte-order mark") << QStringList{QString::fromUtf8("é")} << true;
}

void TestUtf8Stream::sameAsTheStream()
{
    QFETCH(QStringList, pieces);
    QFETCH(bool, byteOrderMark);

    QBuffer direct;
    QBuffer plain;
    QVERIFY(direct.open(QIODevice::WriteOnly));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QTextStream viaUtf8(&direct);
    QTextStream viaStream(&plain);
    for (QTextStream *stream : {&viaUtf8, &viaStream}) {
        stream->setCodec("UTF-8");
        stream->setGenerateByteOrderMark(byteOrderMark);
    }

    viaUtf8 << QStringLiteral("before ");
    viaStream << QStringLiteral("before ");
    {
        Utf8Stream out(viaUtf8);
        QCOMPARE(out.isDirect(), !byteOrderMark);
        for (const QString &piece : qAsConst(pieces)) {
            out.block().append(piece.toUtf8());
            out.pieceDone();
            viaStream << piece;
        }
    }
    viaUtf8 << QStringLiteral(" after");
    viaStream << QStringLiteral(" after");
    viaUtf8.flush();
    viaStream.flush();
    QCOMPARE(direct.data(), plain.data());
}

void TestUtf8Stream::jsonSameAsText()
{
    // Enough items to be written in several pieces, with texts beyond ASCII among them.
    const auto write = [](QTextStream &stream) {
        JsonWriter json(stream);
        json.beginObject();
        json.key(QStringLiteral("devices"));
        json.beginArray();
        for (int i = 0; i < 5000; ++i) {
            json.beginObject();
            json.plainKey(QLatin1String("udi"));
            json.value(QStringLiteral("/org/brunto/hardel/fakehw/dev%1").arg(i));
            json.key(QString::fromUtf8("nämë"));
            json.strings({QString::fromUtf8("Disk😀"), QString::fromUtf8("日本語"), QStringLiteral("q\"b\\")});
            json.endObject();
        }
        json.endArray();
        json.endObject();
    };
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QTextStream toDevice(&buffer);
    toDevice.setCodec("UTF-8");
    write(toDevice);
    toDevice.flush();

    QString text;
    QTextStream toText(&text);
    write(toText);
    toText.flush();

    QVERIFY(buffer.data().size() > 1 << 17);
    QCOMPARE(buffer.data(), text.toUtf8());
}

void TestUtf8Stream::jsonMembersAsKeysAndValues()
{
    // member() writes what plainKey() and value() or strings() write, arrays written again from
    // what was kept included: at other depths, first in an object or not, under other names,
    // for lists of the same texts but other data, for more lists than are kept, and for a kept
    // list changed since.
    const QStringList shared{QStringLiteral("Block"), QStringLiteral("StorageVolume")};
    QVector<QStringList> cycled;
    for (int i = 0; i < 12; ++i) {
        cycled.append({QStringLiteral("L%1").arg(i), QString::fromUtf8("wïde")});
    }
    const auto write = [&](bool members, QTextStream &stream) {
        QVector<QStringList> lists = cycled;
        JsonWriter json(stream);
        // A text or a list, as one member or as a key and its value.
        const auto put = [&](const char *name, const auto &value) {
            if (members) {
                json.member(QLatin1String(name), value);
                return;
            }
            json.plainKey(QLatin1String(name));
            if constexpr (std::is_same<std::decay_t<decltype(value)>, QStringList>::value) {
                json.strings(value);
            } else {
                json.value(value);
            }
        };
        const auto text = [&](const char *name, const QString &value) { put(name, value); };
        const auto array = [&](const char *name, const QStringList &values) { put(name, values); };
        json.beginObject();
        array("shared", shared);
        text("quoted", QStringLiteral("a\"b\\c"));
        text("wide", QString::fromUtf8("日本語😀"));
        text("empty", QString());
        json.plainKey(QLatin1String("nested"));
        json.beginArray();
        for (int i = 0; i < 60; ++i) {
            // Runs of one depth, so that what was kept is met again; the first member in turns.
            const int depth = (i / 10) % 3;
            for (int d = 0; d < depth; ++d) {
                json.beginObject();
                json.plainKey(QLatin1String("inner"));
            }
            json.beginObject();
            if (i % 2 == 0) {
                text("udi", QStringLiteral("/dev%1").arg(i));
            }
            // Several at once, the general way from one that is not plain on (or from the first).
            const QString several[] = {QStringLiteral("/dev%1").arg(i), i % 3 == 0 ? QStringLiteral("q\"%1").arg(i) : QString(),
                                       QString::fromUtf8("wïde"), QStringLiteral("plain")};
            const int first = i % 4; // which of them come
            static const QLatin1String names[] = {QLatin1String("a"), QLatin1String("quoted"), QLatin1String("wide"),
                                                  QLatin1String("last")};
            if (members) {
                const QString *const texts[] = {&several[0], &several[1], &several[2], &several[3]};
                json.members(names + first, texts + first, 4 - first);
            } else {
                for (int k = first; k < 4; ++k) {
                    json.plainKey(names[k]);
                    json.value(several[k]);
                }
            }
            array("shared", shared);
            array(i % 3 == 0 ? "other name" : "shared", shared);
            if (i % 5 == 0) {
                array("same texts", QStringList(shared.begin(), shared.end()));
            }
            array("cycled", lists.at((i / 2) % lists.size()));
            array("empty", QStringList());
            if (i == 20) {
                lists[11][0] = QStringLiteral("changed");
            }
            json.endObject();
            for (int d = 0; d < depth; ++d) {
                json.endObject();
            }
        }
        json.endArray();
        array("last", shared);
        json.endObject();
        array("outside an object", shared);
        if (members) {
            const QString outside = QStringLiteral("x");
            const QString *const texts[] = {&outside, &outside};
            const QLatin1String names[] = {QLatin1String("one"), QLatin1String("two")};
            json.members(names, texts, 2);
        } else {
            json.plainKey(QLatin1String("one"));
            json.value(QStringLiteral("x"));
            json.plainKey(QLatin1String("two"));
            json.value(QStringLiteral("x"));
        }
    };
    QString byMembers;
    QTextStream toMembers(&byMembers);
    write(true, toMembers);
    toMembers.flush();
    QString byKeys;
    QTextStream toKeys(&byKeys);
    write(false, toKeys);
    toKeys.flush();
    QVERIFY(byKeys.contains(QLatin1String("changed")));
    QCOMPARE(byMembers, byKeys);
}

QTEST_GUILESS_MAIN(TestUtf8Stream)
#include "tst_utf8stream.moc"
