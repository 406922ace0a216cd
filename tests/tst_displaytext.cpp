// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from the system cut to a length a widget can lay out.
#include "displaytext.h"

#include <QtTest>

class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bounded_data();
    void bounded();
    void line_data();
    void line();
};

void TestDisplayText::bounded_data()
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short text unchanged") << "vim" << 10 << "vim";
    QTest::newRow("exactly the limit unchanged") << "abcde" << 5 << "abcde";
    QTest::newRow("one over: cut with an ellipsis") << "abcdef" << 5 << QString::fromUtf8("abcd…");
    QTest::newRow("pair not split") << QString("abc" + pair + "xyz") << 5 << QString::fromUtf8("abc…");
    QTest::newRow("pair kept whole when it fits") << QString("ab" + pair + "xyz") << 5 << QString("ab" + pair + "…");
    QTest::newRow("empty") << "" << 5 << "";
}

void TestDisplayText::bounded()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(DisplayText::bounded(text, limit), expected);
}

void TestDisplayText::line_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("breaks and tabs become spaces") << "a\nb\r\nc\td"
                                                   << "a b  c d";
    QTest::newRow("plain line unchanged") << "1.2-3 (amd64)"
                                          << "1.2-3 (amd64)";
}

void TestDisplayText::line()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DisplayText::line(text), expected);
    // A huge value comes back at the line bound, whatever it holds.
    const QString huge = DisplayText::line(QString(3 * 1000 * 1000, QLatin1Char('x')) + text);
    QCOMPARE(huge.size(), DisplayText::lineLimit);
    QVERIFY(huge.endsWith(QChar(0x2026)));
    QCOMPARE(DisplayText::bounded(QString(3 * 1000 * 1000, QLatin1Char('x'))).size(), DisplayText::fieldLimit);
}

QTEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
