// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from the system cut to a length a widget can lay out.
#include "display/descriptiontext.h"
#include "display/displaytext.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bounded_data();
    void bounded();
    void line_data();
    void line();
    void fields();
    void toolTip_data();
    void toolTip();
    void unbroken_data();
    void unbroken();
    void description_data();
    void description();
};

// The limit counts UTF-16 units and includes the ellipsis, so "abcdef" with limit 5 keeps four
// letters and adds one unit.
void TestDisplayText::bounded_data()
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short text unchanged") << "vim" << 10 << "vim";
    QTest::newRow("exactly the limit unchanged") << "abcde" << 5 << "abcde";
    QTest::newRow("one over: cut with an ellipsis") << "abcdef" << 5 << QString::fromUtf8("abcd…");
    // A cut after four units would fall between the halves of the pair, so it moves back to "abc":
    // the result has four units, one under the limit.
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
    // U+0085 lies among the C1 controls, which are dropped, but as a line break it becomes a space
    // and keeps the words apart.
    QTest::newRow("Unicode line and paragraph separators")
        << QString(QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" + QChar(0x85) + "d") << "a b c d";
    // The picture of a C0 control is its code plus 0x2400, so 0x1b gives U+241B; DEL has its own
    // at U+2421. The "[31m" after the escape is ordinary text and stays.
    QTest::newRow("C0 controls and DEL as their pictures")
        << QString(QString("a") + QChar(0) + "b" + QChar(0x1b) + "[31m" + QChar(0x7f))
        << QString(QString("a") + QChar(0x2400) + "b" + QChar(0x241b) + "[31m" + QChar(0x2421));
    QTest::newRow("C1 controls dropped") << QString(QString("a") + QChar(0x9b) + "b" + QChar(0x80)) << "ab";
    // With the override left in, the name would be displayed as "evilexe.txt".
    QTest::newRow("a right-to-left override dropped")
        << QString(QString("evil") + QChar(0x202e) + "txt.exe") << "eviltxt.exe";
    QTest::newRow("embeddings, overrides and isolates dropped")
        << QString(QChar(0x202a) + QString("a") + QChar(0x202b) + QChar(0x202c) + QChar(0x202d) + "b" + QChar(0x2066)
                   + QChar(0x2067) + QChar(0x2068) + "c" + QChar(0x2069))
        << "abc";
    QTest::newRow("Chinese and right-to-left letters kept")
        << QString::fromUtf8("应用管理器 עברית") << QString::fromUtf8("应用管理器 עברית");
}

void TestDisplayText::line()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DisplayText::line(text), expected);
    // Text of several lines keeps its breaks and tabs, and shows the rest as a line does.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t')) && !text.contains(QChar(0x2028)))
        QCOMPARE(DisplayText::text(text), expected);
    // A huge value comes back at the line bound, whatever it holds.
    const QString huge = DisplayText::line(QString(3 * 1000 * 1000, QLatin1Char('x')) + text);
    // The letters in front already exceed the bound, so the row's own text is cut away and the
    // size is exact, ellipsis included.
    QCOMPARE(huge.size(), DisplayText::lineLimit);
    QVERIFY(huge.endsWith(QChar(0x2026)));
    QCOMPARE(DisplayText::bounded(QString(3 * 1000 * 1000, QLatin1Char('x'))).size(), DisplayText::fieldLimit);
}

void TestDisplayText::fields()
{
    // A description keeps its lines, its breaks made plain, without what turns text round.
    AM::PkgInfo described;
    // Here "\r\n" becomes one newline, where line() gives two spaces; U+2029 becomes a newline
    // too, and the tab stays.
    described.description = QString(QString("one\r\ntwo") + QChar(0x2029) + "\tthree" + QChar(0x202e) + "!");
    QCOMPARE(DisplayText::fields(described).description, QString("one\ntwo\n\tthree!"));

    AM::PkgInfo pkg;
    pkg.pkgName = QStringLiteral("vim");
    pkg.version = QString(100000, QLatin1Char('9'));
    pkg.downloadUrl = QStringLiteral("http://deb.debian.org/debian/pool/main/v/vim/vim_9.0.deb");
    pkg.homepage = QStringLiteral("https://") + QString(100000, QLatin1Char('h'));
    pkg.description = QString(3 * 1000 * 1000, QLatin1Char('d'));
    pkg.depends = QStringLiteral("libc6 (>= 2.34)");
    pkg.pkgSize = 1234;
    const AM::PkgInfo shown = DisplayText::fields(pkg);
    QCOMPARE(shown.pkgName, pkg.pkgName);
    QCOMPARE(shown.downloadUrl, pkg.downloadUrl);
    QCOMPARE(shown.depends, pkg.depends);
    QCOMPARE(shown.pkgSize, pkg.pkgSize);
    // The bound depends on the field: one for the version, one for the homepage, one for the
    // description. The sizes are exact because the filler has no surrogate pair that could move a
    // cut back.
    QCOMPARE(shown.version.size(), DisplayText::lineLimit);
    QCOMPARE(shown.homepage.size(), DisplayText::addressLimit);
    QCOMPARE(shown.description.size(), DisplayText::fieldLimit);
}

// A hyphen with a non-blank character on both sides becomes U+2011, at which no line is broken. In
// "--no-install-recommends" the first has nothing before it and stays; the second stands between a
// hyphen and "n" and changes.
void TestDisplayText::unbroken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // '~' for U+2011
    QTest::newRow("names in a sentence") << "This also removes 2 packages: zz-walk-app, zz-lib."
                                         << "This also removes 2 packages: zz~walk~app, zz~lib.";
    QTest::newRow("a version") << "zz-app 2.10-3"
                               << "zz~app 2.10~3";
    QTest::newRow("hyphens that join nothing") << "-o quiet=0 - a dash, a trailing-"
                                               << "-o quiet=0 - a dash, a trailing-";
    QTest::newRow("an option's inner ones only") << "--no-install-recommends"
                                                 << "-~no~install~recommends";
    QTest::newRow("beside Chinese") << "卸载 zz-walk？"
                                    << "卸载 zz~walk？";
}

// The replace turns each "~" of the expected text into U+2011, so a row cannot hold a "~" meant as
// itself, as some Debian versions do.
void TestDisplayText::unbroken()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(DisplayText::unbroken(text), shown.replace(QLatin1Char('~'), QChar(0x2011)));
}

// The stored text has the form of a package's Description field: the synopsis on the first line,
// then lines that begin with a blank. That blank goes, and the synopsis keeps a line of its own.
void TestDisplayText::description_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("lines of a paragraph joined") << QStringLiteral("walk notes\n Notes taken while\n walking.")
                                                 << QStringLiteral("walk notes\nNotes taken while walking.");
    QTest::newRow("\" .\" parts paragraphs") << QStringLiteral("player\n Plays music.\n .\n Reads playlists.")
                                             << QStringLiteral("player\nPlays music.\n\nReads playlists.");
    // Verbatim lines lose one blank of three and keep the rest, the double blank inside included.
    // Neither the line before nor the one after is joined to them.
    QTest::newRow("two leading blanks: verbatim")
        << QStringLiteral("tool\n Usage:\n   tool -x  file\n   tool -y\n Then more.")
        << QStringLiteral("tool\nUsage:\n  tool -x  file\n  tool -y\nThen more.");
    QTest::newRow("synopsis only") << QStringLiteral("a tool\n") << QStringLiteral("a tool");
    QTest::newRow("empty") << QString() << QString();
}

void TestDisplayText::description()
{
    QFETCH(QString, stored);
    QTEST(DescriptionText::readable(stored), "shown");
}

void TestDisplayText::toolTip_data()
{
    QTest::addColumn<QString>("plain");
    // The hyphens offer places to wrap, yet toolTip() compares the text with what was put in, so
    // they cannot be exchanged as unbroken() does.
    QTest::newRow("a long package name, its version and state") << QStringLiteral(
        "golang-github-grpc-ecosystem-go-grpc-prometheus-dev\n版本：1.2.0+git20191002.6af20e3-3\n未安装");
    // The ampersand must be escaped along with the angle brackets, or "&lt;" would be shown as
    // "<".
    QTest::newRow("markup shown as written") << QStringLiteral("<b>bold</b> & <i>not</i>\nVersion 1&lt;2");
    QTest::newRow("one line") << QStringLiteral("Mousepad");
}

void TestDisplayText::toolTip()
{
    QFETCH(QString, plain);
    // Laid out as Qt lays out a rich tooltip's label.
    QTextDocument shown;
    shown.setHtml(DisplayText::toolTip(plain));
    shown.adjustSize();
    QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), plain);
    int lines = 0;
    // A newline may end up as a new block or as a break inside one, so the laid-out lines are
    // summed over the blocks.
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    // One line more than there are breaks: three for the first row, which has two. A larger count
    // means that a line was wrapped.
    QCOMPARE(lines, int(plain.count(QLatin1Char('\n'))) + 1);
}

// Laying out text needs fonts, so this test runs with a GUI application object.
QTEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
