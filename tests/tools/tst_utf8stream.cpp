// Output made as UTF-8 and written straight to a stream's device, against the stream's own
// conversion.

#include "jsonwriter.h"
#include "utf8stream.h"

#include <QtCore/QBuffer>
#include <QtCore/QTextStream>
#include <QtTest/QTest>

using namespace Hardel::Tools;

class TestUtf8Stream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheStream_data();
    void sameAsTheStream();
    void jsonSameAsText();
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

QTEST_GUILESS_MAIN(TestUtf8Stream)
#include "tst_utf8stream.moc"
