// The tool's escaping looks at plain runs several characters at a time: what it escapes, and
// whether a text needs more than its quotes, must not depend on where a character stands.

#include "../../tools/hardel/valueformat.h"

#include <QtTest/QTest>

using namespace Hardel::Tools;

class TestValueFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameWhereverItStands_data();
    void sameWhereverItStands();
};

void TestValueFormat::sameWhereverItStands_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<bool>("plain"); // quoted() only puts it between quotes

    QTest::newRow("letter") << QStringLiteral("a") << true;
    QTest::newRow("tilde") << QStringLiteral("~") << true;
    QTest::newRow("blank") << QStringLiteral(" ") << true;
    QTest::newRow("double quote") << QStringLiteral("\"") << false;
    QTest::newRow("backslash") << QStringLiteral("\\") << false;
    QTest::newRow("line feed") << QStringLiteral("\n") << false;
    QTest::newRow("unit separator") << QString(QChar(0x1f)) << false;
    QTest::newRow("delete") << QString(QChar(0x7f)) << false;
    QTest::newRow("C1 control") << QString(QChar(0x85)) << false;
    QTest::newRow("e acute") << QString(QChar(0xe9)) << true;
    QTest::newRow("right-to-left override") << QString(QChar(0x202e)) << false;
    QTest::newRow("CJK at U+8000") << QString(QChar(0x8000)) << true;
    QTest::newRow("replacement character") << QString(QChar(0xfffd)) << true;
    QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) << false;
}

void TestValueFormat::sameWhereverItStands()
{
    QFETCH(QString, character);
    QFETCH(bool, plain);

    const QString escaped = ValueFormat::printable(character);
    // Written a byte a character only when printable ASCII that printable() keeps.
    const char16_t c = character.at(0).unicode();
    const bool narrow = c >= 0x20 && c < 0x7f && c != '\\';
    for (int at = 0; at <= 20; ++at) {
        for (int after : {0, 1, 7, 8, 9}) {
            const QString before(at, QLatin1Char('x'));
            const QString tail(after, QLatin1Char('y'));
            const QString text = before + character + tail;
            QCOMPARE(ValueFormat::quotesOnly(text), plain);
            QCOMPARE(ValueFormat::printable(text), before + escaped + tail);
            QByteArray bytes(text.size(), '\0');
            QCOMPARE(ValueFormat::narrowPlain(text, bytes.data()), narrow);
            if (narrow) {
                QCOMPARE(bytes, text.toLatin1());
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestValueFormat)
#include "tst_valueformat.moc"
