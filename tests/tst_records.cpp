#include <QtTest>
class Test : public QObject { Q_OBJECT private Q_SLOTS: void t() {} };
QTEST_MAIN(Test)
#include "tst_records.moc"
