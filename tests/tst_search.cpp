// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/pinyininfo.h"
#include "catalogue/searchindex.h"

#include <QtTest>

namespace {

// Only the package name and the displayed name are set here. A hit on such a record therefore
// comes from one of those two or from a form derived from them, unless the caller fills in more.
AM::AppInfo app(const QString &pkgName, const QString &displayName)
{
    AM::AppInfo info;
    info.pkgName = pkgName;
    info.desktopInfo.name = displayName;
    return info;
}

// The description goes on an appended version entry, not on desktopInfo. The record is taken by
// value, so wrapping one in described() leaves the caller's own copy without it.
AM::AppInfo described(AM::AppInfo info, const QString &description)
{
    AM::PkgInfo version;
    version.description = description;
    info.pkgInfoList.append(version);
    return info;
}

// With one record in the index the result is either empty or that record, so the size alone says
// whether the query hit. How well it hit is not looked at; rankOf() does that.
bool matches(const AM::AppInfo &info, const QString &query)
{
    return SearchIndex({info}).search(query).size() == 1;
}

// Row 0 is the sole record. When ranks() has no entry for it the fallback makes this return -1, so
// a miss can be told apart from a default-constructed value.
int rankOf(const AM::AppInfo &info, const QString &query)
{
    return int(SearchIndex({info}).ranks(query).value(0, SearchIndex::Rank(-1)));
}

// Applications as a zh_CN desktop reads them: Chinese names with English ones kept for the
// search, a keyword-only match, and descriptions.
QList<AM::AppInfo> catalogue()
{
    AM::AppInfo walk = app(QStringLiteral("walk-notes"), QStringLiteral("漫步笔记"));
    walk.desktopInfo.searchNames = QStringLiteral("Walk Notes");
    // Several keywords or search names share one string, parted by line breaks. This field and the
    // name above also set up the boundary case: "Walk Notes" followed by "diary" must not be found
    // as "notes\ndiary".
    walk.desktopInfo.keywords = QStringLiteral("diary\n日记");
    AM::AppInfo designer = app(QStringLiteral("qttools5-dev-tools"), QStringLiteral("Qt 5 设计器"));
    designer.desktopInfo.searchNames = QStringLiteral("Qt 5 Designer\nInterface Designer");
    designer.desktopInfo.keywords = QStringLiteral("ui\nforms");
    AM::AppInfo calc = app(QStringLiteral("zelk-calc"), QStringLiteral("计算器"));
    calc.desktopInfo.otherName = QStringLiteral("深度计算器");
    calc.desktopInfo.searchNames = QStringLiteral("Calculator");
    // The order matters: rowsShareTheRecords() addresses records by position, and rows of equal
    // rank are expected in list order. Hiker and python3-walker stand before walk-notes so that
    // ranking has to move rows, not just filter them.
    return {
        described(app(QStringLiteral("diary"), QString()), QStringLiteral("Keeps a diary")),
        described(app(QStringLiteral("hiker"), QString()), QStringLiteral("Maps for a long walk\n notes kept")),
        described(app(QStringLiteral("notes"), QString()), QStringLiteral("Simple notes")),
        described(app(QStringLiteral("python3-walker"), QString()), QStringLiteral("Walks trees")),
        described(walk, QStringLiteral("Notes taken while walking")),
        described(designer, QStringLiteral("Graphical designer for Qt forms")),
        described(calc, QStringLiteral("计算器与科学计算")),
    };
}

} // namespace

// Checks the search from the bottom up: the pinyin forms of a name, whether a query hits one
// record, how that hit ranks, and finally the ordered rows for a whole catalogue. Qt Test calls a
// slot once per row of its _data partner, and QTEST compares with the column named in its second
// argument. Only rowsShareTheRecords() runs without a table.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinyinForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toneless");
        QTest::addColumn<QString>("initials");

        QTest::newRow("chinese") << QStringLiteral("中文输入法") << QStringLiteral("zhongwenshurufa")
                                 << QStringLiteral("zwsrf");
        // 乐 can be read le or yue. The expected text fixes le, so the searches for "yinle" and
        // "yl" further down depend on that same reading.
        QTest::newRow("tone digits removed")
            << QStringLiteral("音乐") << QStringLiteral("yinle") << QStringLiteral("yl");
        // Tone removal must not strip every digit from the finished text: the 2 belongs to the
        // name and stays in both forms.
        QTest::newRow("digits of the name stay")
            << QStringLiteral("播放器2") << QStringLiteral("bofangqi2") << QStringLiteral("bfq2");
        // Latin text is copied whole into the initials too, so VLC does not shrink to V.
        QTest::newRow("latin case and blanks kept")
            << QStringLiteral("VLC 媒体播放器") << QStringLiteral("VLC meitibofangqi") << QStringLiteral("VLC mtbfq");
        // U+3400 has a pinyin of its own, but lies outside U+4E00..U+9FFF.
        QTest::newRow("extension A") << QStringLiteral("㐀") << QStringLiteral("㐀") << QStringLiteral("㐀");
        // This character takes two UTF-16 units, neither inside the block. Both have to be copied,
        // in order, or the text breaks.
        QTest::newRow("surrogate pair") << QStringLiteral("𠀀x") << QStringLiteral("𠀀x") << QStringLiteral("𠀀x");
        QTest::newRow("ideographic zero") << QStringLiteral("〇") << QStringLiteral("〇") << QStringLiteral("〇");
        // U+9FFF counts as Chinese in chineseChars(), yet it comes back unchanged: being in the
        // block does not guarantee a reading.
        QTest::newRow("first and last of the block")
            << QStringLiteral("一\u9FFF") << QStringLiteral("yi\u9FFF") << QStringLiteral("y\u9FFF");
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void pinyinForms()
    {
        QFETCH(QString, name);
        const AM::PinyinInfo info = getPinyinInfo(name);
        QTEST(info.tonelessPinyin, "toneless");
        QTEST(info.pinyinInitials, "initials");
    }

    void chineseChars_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("before the block") << 0x4DFF << false;
        QTest::newRow("first") << 0x4E00 << true;
        QTest::newRow("last") << 0x9FFF << true;
        QTest::newRow("after the block") << 0xA000 << false;
        QTest::newRow("latin") << int('A') << false;
        // 0xD840 is the first half of the pair for 𠀀 (U+20000). Units are judged singly, so half a
        // pair is not Chinese.
        QTest::newRow("high surrogate") << 0xD840 << false;
        QTest::newRow("nul") << 0 << false;
    }

    void chineseChars()
    {
        QFETCH(int, code);
        QTEST(isChineseChar(QChar(code)), "chinese");
    }

    void matching_data()
    {
        QTest::addColumn<AM::AppInfo>("info");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");

        const AM::AppInfo music = app(QStringLiteral("deepin-music"), QStringLiteral("音乐"));
        const AM::AppInfo gimp = app(QStringLiteral("gimp"), QStringLiteral("GNU 图像处理程序"));
        const AM::AppInfo player = app(QStringLiteral("zelk-player"), QStringLiteral("播放器2"));
        QTest::newRow("package name") << music << QStringLiteral("music") << true;
        QTest::newRow("package name of upper case")
            << app(QStringLiteral("Zelk-Tool"), QString()) << QStringLiteral("zelk-t") << true;
        QTest::newRow("initials") << music << QStringLiteral("yl") << true;
        QTest::newRow("toneless pinyin") << music << QStringLiteral("yinle") << true;
        QTest::newRow("part of the pinyin") << gimp << QStringLiteral("chuli") << true;
        // 音 is searchable as "yin" without its tone number, so "yin1" finds nothing. The next two
        // rows show that a digit written in the name does count.
        QTest::newRow("tone digit") << music << QStringLiteral("yin1") << false;
        QTest::newRow("digit of the name, toneless") << player << QStringLiteral("qi2") << true;
        QTest::newRow("digit of the name, initials") << player << QStringLiteral("bfq2") << true;
        QTest::newRow("chinese text") << gimp << QStringLiteral("图像") << true;
        QTest::newRow("latin of the name") << gimp << QStringLiteral("gnu") << true;
        // "gnu" alone hits the displayed name whatever its case, but the name continues with 图,
        // not "tu". The row pins that the lower-case mix is no hit through the pinyin form either.
        QTest::newRow("latin joined to pinyin") << gimp << QStringLiteral("gnu tu") << false;
        QTest::newRow("latin joined to initials") << gimp << QStringLiteral("gnu t") << false;
        // A blank is a real query, not trimmed to nothing. The rows after it show that runs of
        // blanks are not collapsed, in the query or in the name.
        QTest::newRow("one blank") << gimp << QStringLiteral(" ") << true;
        QTest::newRow("two blanks, one in the name") << gimp << QStringLiteral("  ") << false;
        QTest::newRow("two blanks in the name")
            << app(QStringLiteral("zelk-two"), QStringLiteral("Two  Blanks")) << QStringLiteral("  ") << true;
        // Neither the package name nor the empty name holds a blank, so whatever parts the fields
        // inside the index must not match as one.
        QTest::newRow("blank, no name") << app(QStringLiteral("firefox-esr"), QString()) << QStringLiteral(" ")
                                        << false;
        QTest::newRow("surrogate pair") << app(QStringLiteral("zelk-rare"), QStringLiteral("𠀀字"))
                                        << QStringLiteral("𠀀zi") << true;
        QTest::newRow("no hit") << music << QStringLiteral("firefox") << false;
    }

    void matching()
    {
        QFETCH(AM::AppInfo, info);
        QFETCH(QString, query);
        QTEST(matches(info, query), "matches");
    }

    void otherName_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // 计算器 also ends the other name, so this row cannot tell which field was hit. The next
        // three use 深度, which only the other name has.
        QTest::newRow("shown name") << QStringLiteral("计算器") << true;
        QTest::newRow("other name") << QStringLiteral("深度") << true;
        QTest::newRow("pinyin of the other name") << QStringLiteral("shendu") << true;
        QTest::newRow("initials of the other name") << QStringLiteral("sdjsq") << true;
        QTest::newRow("neither") << QStringLiteral("xiangji") << false;
    }

    void otherName()
    {
        QFETCH(QString, query);
        AM::AppInfo calculator = app(QStringLiteral("zelk-calc"), QStringLiteral("计算器"));
        calculator.desktopInfo.otherName = QStringLiteral("深度计算器");
        QTEST(matches(calculator, query), "matches");
    }

    void rank_data()
    {
        QTest::addColumn<AM::AppInfo>("info");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rank");

        // The ranks go through int because the column and rankOf() are int, and QTEST needs both
        // sides to have the same type.
        const int exact = int(SearchIndex::Rank::Exact);
        const int prefix = int(SearchIndex::Rank::Prefix);
        const int other = int(SearchIndex::Rank::Other);
        AM::AppInfo calculator = app(QStringLiteral("zelk-calc"), QStringLiteral("计算器"));
        calculator.desktopInfo.otherName = QStringLiteral("深度计算器");
        QTest::newRow("package name") << app(QStringLiteral("gedit"), QStringLiteral("Text Editor"))
                                      << QStringLiteral("gedit") << exact;
        // The package name merely contains "gedit", which alone would give Other. The displayed
        // name equals it apart from case, so the best field decides the rank.
        QTest::newRow("display name, other case")
            << app(QStringLiteral("org-gedit"), QStringLiteral("Gedit")) << QStringLiteral("gedit") << exact;
        QTest::newRow("pinyin of a Chinese name")
            << app(QStringLiteral("deepin-music"), QStringLiteral("音乐")) << QStringLiteral("yinle") << exact;
        QTest::newRow("other name") << calculator << QStringLiteral("深度计算器") << exact;
        QTest::newRow("package name starts with it")
            << app(QStringLiteral("gedit-plugins"), QString()) << QStringLiteral("gedit") << prefix;
        QTest::newRow("display name starts with it")
            << app(QStringLiteral("zelk-tz"), QStringLiteral("Tzdata Viewer")) << QStringLiteral("tzdata") << prefix;
        QTest::newRow("pinyin of the other name starts with it") << calculator << QStringLiteral("shendu") << prefix;
        QTest::newRow("inside the package name")
            << app(QStringLiteral("python3-pytzdata"), QString()) << QStringLiteral("tzdata") << other;
        // "yl" equals the initials in full and still ranks Other: unlike toneless pinyin, initials
        // do not lift a hit to Exact.
        QTest::newRow("initials only") << app(QStringLiteral("deepin-music"), QStringLiteral("音乐"))
                                       << QStringLiteral("yl") << other;
    }

    void rank()
    {
        QFETCH(AM::AppInfo, info);
        QFETCH(QString, query);
        QTEST(rankOf(info, query), "rank");
    }

    void rankedRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");

        // The hyphen keeps the package name from matching; the English search name does. Hiker
        // follows through its description, where the line break and blank between "walk" and
        // "notes" count as one blank.
        QTest::newRow("English name under zh_CN") << QStringLiteral("Walk Notes") << QStringList{"walk-notes", "hiker"};
        QTest::newRow("English name, a word of it") << QStringLiteral("designer") << QStringList{"qttools5-dev-tools"};
        QTest::newRow("localised name starts with it") << QStringLiteral("qt 5") << QStringList{"qttools5-dev-tools"};
        QTest::newRow("untranslated Name exact") << QStringLiteral("calculator") << QStringList{"zelk-calc"};
        QTest::newRow("keyword") << QStringLiteral("forms") << QStringList{"qttools5-dev-tools"};
        QTest::newRow("localised keyword") << QStringLiteral("日记") << QStringList{"walk-notes"};
        // The record diary matches by package name and by description but is listed once, at its
        // better place.
        QTest::newRow("package name, keyword, description word")
            << QStringLiteral("diary") << QStringList{"diary", "walk-notes"};
        // Hiker precedes both others in the catalogue, yet comes last because only its description
        // matches. Walk-notes holds the word inside its names and so stays ahead of it.
        QTest::newRow("names exact, rest, then descriptions")
            << QStringLiteral("notes") << QStringList{"notes", "walk-notes", "hiker"};
        QTest::newRow("names exact, prefix, rest, then descriptions")
            << QStringLiteral("walk") << QStringList{"walk-notes", "python3-walker", "hiker"};
        // "walking" contains this text, but in a description a Latin query has to begin where a
        // word begins.
        QTest::newRow("inside a description word: no hit") << QStringLiteral("alking") << QStringList{};
        QTest::newRow("a description's lines read as one text")
            << QStringLiteral("long walk notes") << QStringList{"hiker"};
        QTest::newRow("pinyin") << QStringLiteral("manbu") << QStringList{"walk-notes"};
        QTest::newRow("initials") << QStringLiteral("mbbj") << QStringList{"walk-notes"};
        QTest::newRow("pinyin exact") << QStringLiteral("jisuanqi") << QStringList{"zelk-calc"};
        // The hit lies in the middle of an unbroken run of Chinese, so the word-start rule must
        // not shut out text written without blanks.
        QTest::newRow("Chinese description after Chinese names") << QStringLiteral("科学") << QStringList{"zelk-calc"};
        QTest::newRow("no field boundary crossed") << QStringLiteral("notes\ndiary") << QStringList{};
        // Both rows hit inside a name and keep catalogue order. Descriptions such as "Keeps a
        // diary" hold blanks too, but a lone blank must not bring them in.
        QTest::newRow("a blank: names that hold one, no description")
            << QStringLiteral(" ") << QStringList{"walk-notes", "qttools5-dev-tools"};
        QTest::newRow("nothing") << QStringLiteral("firefox") << QStringList{};
    }

    void rankedRows()
    {
        // Before C++23 the index and the catalogue are temporaries gone before the loop body runs;
        // only the search result lives on. The loop thus relies on that result keeping its records
        // reachable.
        QFETCH(QString, query);
        QStringList rows;
        for (const AM::AppInfo &info : SearchIndex(catalogue()).search(query))
            rows << info.pkgName;
        // Comparing whole lists checks order as well as content, so a repeated or extra row fails
        // too.
        QTEST(rows, "rows");
    }

    // The rows are the list's own records, not copies of them.
    void rowsShareTheRecords()
    {
        // The list needs a name to have addresses to compare with, and const keeps it from
        // detaching. Copies of a QList share their elements until one is modified, after which the
        // addresses would differ.
        const QList<AM::AppInfo> list = catalogue();
        const AppRows rows = SearchIndex(list).search(QStringLiteral("notes"));
        // QCOMPARE leaves the function on failure, so this check also keeps the at() calls below
        // within bounds.
        QCOMPARE(rows.size(), 3);
        // Notes is at position 2 and ranks first as an exact name; hiker, at position 1, comes
        // last through its description. The crossed positions show that sorting reorders
        // references to records, not the records.
        QCOMPARE(&rows.at(0), &list.at(2));
        QCOMPARE(&rows.at(2), &list.at(1));
    }
};

// Supplies a main() with a core application only, so no display is needed. The class is defined in
// a .cpp with Q_OBJECT, which is why the generated moc code is included after it.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
