// The live backend on the machine the tests run on, compared with util-linux's view of it.
#include <QtTest/QTest>
class TestLinuxLive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(TestLinuxLive)
#include "tst_linuxlive.moc"
