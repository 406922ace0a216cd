// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"
#include "display/descriptiontext.h"
#include "display/displaytext.h"
#include "gui/appmanagerwidget.h"
#include "hostileicons.h"
#include "modelrows.h"
#include "readertestutil.h"
#include "readtext.h"
#include "testfiles.h"
#include "tooltiptext.h"
#include "widgettestmain.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"
#include "workerbarrier.h"

#include <DButtonBox>
#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// The folder holds the icon theme, a root with the system files to be read, and the expected
// texts.
const QString dataDir = QStringLiteral(AM_TEST_DATA_DIR "/view");

// Renders a theme icon to pixels, since icons themselves cannot be compared. The size must be the
// one the header uses; otherwise the same icon would give two different images.
QImage iconPicture(const QString &name)
{
    return QIcon::fromTheme(name).pixmap(QSize(40, 40), QIcon::Normal, QIcon::Off).toImage();
}

// The children of one widget, found by their object names.
struct Window
{
    explicit Window(AppManagerWidget &w)
        : widget(w)
        , list(w.findChild<DListView *>(QStringLiteral("listView")))
        , counter(w.findChild<QLabel *>(QStringLiteral("countLabel")))
        , name(w.findChild<QLabel *>(QStringLiteral("nameLabel")))
        , icon(w.findChild<QLabel *>(QStringLiteral("iconLabel")))
        , search(w.findChild<QLineEdit *>(QStringLiteral("searchEdit")))
        , menu(w.findChild<QMenu *>(QStringLiteral("categoryMenu")))
        , info(w.findChild<QTextEdit *>(QStringLiteral("infoEdit")))
        , files(w.findChild<QListView *>(QStringLiteral("fileListView")))
        , infoButton(w.findChild<DButtonBoxButton *>(QStringLiteral("infoButton")))
        , fileButton(w.findChild<DButtonBoxButton *>(QStringLiteral("fileButton")))
    {
    }

    // Asks the view for its model at each call. Every new list brings a new model, so a model
    // pointer kept from before would be out of date.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->model()->index(row, 0).data().toString();
        return texts;
    }

    // Triggers the menu entry by its visible, translated text. If no entry matches, nothing
    // happens, and the wait for the counter that follows in the test runs into its timeout.
    void pick(const QString &category) const
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == category)
                action->trigger();
        }
    }

    // Return starts the search; setting the text is only the typing. Tests that use this show the
    // widget first, because a focus given in a hidden window takes effect only once it is shown.
    void searchFor(const QString &text) const
    {
        search->setFocus();
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
    }

    // Asks for the pixmap by value, so a label without a picture gives a null image instead of a
    // null pointer to follow.
    QImage headerPicture() const { return icon->pixmap(Qt::ReturnByValue).toImage(); }

    // Runs everything posted to the worker so far.
    void flushWorker() const { WorkerBarrier::flush(*widget.model()); }

    AppManagerWidget &widget;
    DListView *list;
    QLabel *counter;
    QLabel *name;
    QLabel *icon;
    QLineEdit *search;
    QMenu *menu;
    QTextEdit *info;
    QListView *files;
    DButtonBoxButton *infoButton;
    DButtonBoxButton *fileButton;
};

// Given in the order of the rows, which goes by package name and not by shown name: 音乐 is
// deepin-music, ahead of firefox-esr, and GNU 图像处理程序 is gimp, after it. The size must match the 7
// in WAIT_FOR_START_UP.
const QStringList allApps{
    QStringLiteral("音乐"),           QStringLiteral("firefox-esr"), QStringLiteral("GNU 图像处理程序"),
    QStringLiteral("VLC 媒体播放器"), QStringLiteral("xlassie"),     QStringLiteral("zelk-empty"),
    QStringLiteral("zelk-local-tool")};

} // namespace

// The first load has been shown: every application of the fixture is listed.
#define WAIT_FOR_START_UP(window)                                                                                      \
    QTRY_COMPARE_WITH_TIMEOUT((window).counter->text(), QStringLiteral("全部应用：共7个"), 10000)

class TestViewFlows : public QObject
{
    Q_OBJECT

private:
    SystemPaths m_paths;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first widget: the tests find menu entries and read counters by
        // their Chinese texts.
        Catalogue::installChinese();
        // Icons are looked up in the fixture's theme and not in that of the desktop running the
        // test, so the pictures are the same on every machine.
        QIcon::setThemeSearchPaths({dataDir + QStringLiteral("/icons")});
        QIcon::setThemeName(QStringLiteral("zelk-test"));
        m_paths = SystemPaths::underRoot(dataDir + QStringLiteral("/root"));
    }

    void startUpShowsTheFirstApplication()
    {
        AppManagerWidget widget(m_paths, nullptr);
        Window window(widget);
        WAIT_FOR_START_UP(window);
        QCOMPARE(window.rows(), allApps);
        QCOMPARE(window.list->currentIndex().row(), 0);
        QCOMPARE(window.name->text(), QStringLiteral("音乐"));
        QCOMPARE(window.headerPicture(), iconPicture(QStringLiteral("zelk-music")));
        // The fixture's history log installed it; the repository's version has no date.
        const QString installed = QLocale().toString(QDateTime(QDate(2026, 12, 20), QTime(9, 0)), QLocale::ShortFormat);
        QString expected = readText(dataDir + QStringLiteral("/expected-installed.txt"));
        const QString unknownDate = QStringLiteral("更新时间：未知");
        expected.replace(expected.indexOf(unknownDate), unknownDate.size(), QStringLiteral("更新时间：") + installed);
        // Without APT's extended states the fixture's packages were all installed by hand.
        const QString header = QStringLiteral("本地安装信息\n-----------------------------\n");
        expected.replace(header, header + QStringLiteral("由您安装\n\n"));
        QCOMPARE(window.info->toPlainText(), expected);
        QVERIFY(window.infoButton->isChecked());
        QVERIFY(!window.info->isHidden());
        QVERIFY(window.files->isHidden());
        QCOMPARE(widget.model()->getShowingAppInfo().pkgName, QStringLiteral("deepin-music"));
    }

    // The "shown" column is the name in the header after the pick, which is that of the first row,
    // or empty when the list is empty.
    void categories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");

        QTest::newRow("all") << QStringLiteral("全部应用") << allApps << QStringLiteral("音乐");
        // Five of the seven: firefox-esr and xlassie are offered but not installed.
        QTest::newRow("installed") << QStringLiteral("已安装应用")
                                   << QStringList{QStringLiteral("音乐"), QStringLiteral("GNU 图像处理程序"),
                                                  QStringLiteral("VLC 媒体播放器"), QStringLiteral("zelk-empty"),
                                                  QStringLiteral("zelk-local-tool")}
                                   << QStringLiteral("音乐");
        QTest::newRow("with a desktop entry")
            << QStringLiteral("界面应用")
            << QStringList{QStringLiteral("音乐"), QStringLiteral("GNU 图像处理程序"), QStringLiteral("VLC 媒体播放器")}
            << QStringLiteral("音乐");
        // No search has run: an empty list, and nothing left in the pane to act on.
        QTest::newRow("search result") << QStringLiteral("搜索结果") << QStringList() << QString();
    }

    void categories()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, rows);
        AppManagerWidget widget(m_paths, nullptr);
        Window window(widget);
        WAIT_FOR_START_UP(window);
        // Start from another category, so that each row shows a fresh list.
        window.pick(category == QStringLiteral("界面应用") ? QStringLiteral("已安装应用") : QStringLiteral("界面应用"));
        // Without this wait the "all" row would prove nothing: the counter still reads 全部应用：共7个
        // from the start, and the comparison below would pass before any new list had come.
        QTRY_VERIFY(!window.counter->text().startsWith(QStringLiteral("全部应用")));
        window.pick(category);
        // The count comes from the expected rows. Once this text is there, the rows and the header
        // belong to the same list.
        QTRY_COMPARE(window.counter->text(), QStringLiteral("%1：共%2个").arg(category).arg(rows.size()));
        QCOMPARE(window.rows(), rows);
        QTEST(window.name->text(), "shown");
    }

    // GIMP's icon is not in the fixture theme: the header shows that of applications without one.
    void searches_data()
    {
        // The icon column names the theme icon expected in the header, which shows the first hit.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("icon");

        // YL stands for the first letters of yin yue. The forms to match are in lower case, so
        // this also checks that case is ignored.
        QTest::newRow("initials, upper case")
            << QStringLiteral("YL") << QStringList{QStringLiteral("音乐")} << QStringLiteral("zelk-music");
        QTest::newRow("toneless pinyin") << QStringLiteral("meiti") << QStringList{QStringLiteral("VLC 媒体播放器")}
                                         << QStringLiteral("zelk-player");
        // These two have no display name, so the search finds them by package name, again whatever
        // the case.
        QTest::newRow("package names") << QStringLiteral("Zelk")
                                       << QStringList{QStringLiteral("zelk-empty"), QStringLiteral("zelk-local-tool")}
                                       << QStringLiteral("application-x-executable");
        QTest::newRow("display name in Chinese")
            << QStringLiteral("图像") << QStringList{QStringLiteral("GNU 图像处理程序")}
            << QStringLiteral("application-x-executable");
        // A blank is neither trimmed nor taken for an empty search. It finds the two names that
        // contain one.
        QTest::newRow("blank") << QStringLiteral(" ")
                               << QStringList{QStringLiteral("GNU 图像处理程序"), QStringLiteral("VLC 媒体播放器")}
                               << QStringLiteral("application-x-executable");
        // An empty search is not "no hits": it lists all seven, but under the search heading.
        QTest::newRow("empty text: everything") << QString() << allApps << QStringLiteral("zelk-music");
    }

    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, icon);
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        Window window(widget);
        WAIT_FOR_START_UP(window);
        window.searchFor(text);
        QTRY_COMPARE(window.counter->text(), QStringLiteral("搜索结果：共%1个").arg(rows.size()));
        QCOMPARE(window.rows(), rows);
        // The list falls back to the package name where an application has no name of its own,
        // while the header stays empty. Rows that start with "zelk" are those cases. first() needs
        // at least one hit, which every row of this table has.
        QCOMPARE(window.name->text(), rows.first().startsWith(QStringLiteral("zelk")) ? QString() : rows.first());
        QCOMPARE(window.headerPicture(), iconPicture(icon));
    }

    // The install-date order over a category and over a search alike: the same rows, newest
    // installed first, and back to the usual order when it is turned off.
    void sortByInstallDate_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::newRow("all") << QString() << QStringLiteral("全部应用");
        QTest::newRow("installed") << QString() << QStringLiteral("已安装应用");
        QTest::newRow("search") << QStringLiteral("e") << QStringLiteral("搜索结果");
    }

    void sortByInstallDate()
    {
        QFETCH(QString, search);
        QFETCH(QString, category);
        AppManagerWidget widget(m_paths, nullptr);
        Window window(widget);
        WAIT_FOR_START_UP(window);
        if (search.isEmpty())
            window.pick(category);
        else
            window.searchFor(search);
        QTRY_VERIFY(window.counter->text().startsWith(category));
        window.flushWorker();
        const QStringList usual = window.rows();
        QVERIFY(usual.size() > 1);

        auto *sort = window.menu->findChild<QAction *>(QStringLiteral("sortByInstallDateAction"));
        QVERIFY(sort);
        sort->trigger();
        QTRY_VERIFY(window.rows() != usual);
        window.flushWorker();
        QVERIFY(window.counter->text().startsWith(category));
        QCOMPARE(window.search->text(), search);
        QStringList sorted = window.rows();
        std::sort(sorted.begin(), sorted.end());
        QStringList expected = usual;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(sorted, expected);
        // Newest first, those not installed last.
        const AppRows shown = widget.model()->getShowingAppInfoList();
        for (int i = 1; i < shown.size(); ++i) {
            const auto key = [](const AM::AppInfo &app) {
                return app.isInstalled ? app.installedPkgInfo.installedAt : -1;
            };
            QVERIFY2(key(shown.at(i - 1)) >= key(shown.at(i)), qPrintable(shown.at(i).pkgName));
        }

        sort->trigger();
        QTRY_COMPARE(window.rows(), usual);
    }

    // Desktop entries whose icons are a link to a FIFO, a picture of 40000×40000 pixels and
    // an SVG of 50 MB: the window lists and paints them at once, and shows the fallback icon
    // in the list and in the header alike. A picture that loads comes once it is decoded.
    void hostileIconsShowTheFallback()
    {
        QTemporaryDir root;
        QTemporaryDir icons;
        QVERIFY(TestFiles::copyTree(dataDir + QStringLiteral("/root"), root.path()));
        const QStringList kinds{QStringLiteral("256x256.png"), QStringLiteral("link-to-fifo.png"),
                                QStringLiteral("40000x40000.png"), QStringLiteral("50MB.svg")};
        const QStringList entries{QStringLiteral("deepin-music"), QStringLiteral("gimp"), QStringLiteral("vlc-openbd"),
                                  QStringLiteral("vlc")};
        for (int i = 0; i < entries.size(); ++i) {
            const QString path = root.filePath(QStringLiteral("usr/share/applications/%1.desktop").arg(entries.at(i)));
            QString entry = QString::fromUtf8(TestFiles::read(path));
            entry.replace(QRegularExpression(QStringLiteral("\nIcon=[^\n]*")),
                          QStringLiteral("\nIcon=") + HostileIcons::make(icons, kinds.at(i)));
            QVERIFY(QFile::remove(path));
            QVERIFY(TestFiles::write(path, entry.toUtf8()));
        }
        AppManagerWidget widget(SystemPaths::underRoot(root.path()), nullptr);
        widget.resize(900, 600);
        widget.show();
        Window window(widget);
        WAIT_FOR_START_UP(window);
        const QImage fallback = iconPicture(QStringLiteral("application-x-executable"));
        QElapsedTimer timer;
        timer.start();
        window.list->grab();
        // The first row, 音乐, has the picture that loads: the header shows it once it is decoded.
        QTRY_COMPARE(window.headerPicture().pixelColor(20, 20), QColor(0, 0xff, 0));
        for (int row = 1; row < window.list->model()->rowCount(); ++row) {
            const QModelIndex index = window.list->model()->index(row, 0);
            window.list->setCurrentIndex(index);
            QCOMPARE(window.headerPicture(), fallback);
            QTRY_COMPARE(index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(40, 40)).toImage(), fallback);
        }
        // A generous bound: it proves that nothing waits on a file or decodes gigapixels.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    void searchWithoutHitsClearsThePane()
    {
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        Window window(widget);
        WAIT_FOR_START_UP(window);
        window.searchFor(QStringLiteral("gimp"));
        QTRY_COMPARE(window.counter->text(), QStringLiteral("搜索结果：共1个"));
        // Kept so that the same search at the end of each round can be shown to bring back exactly
        // the same text.
        const QString shownText = window.info->toPlainText();
        QVERIFY(shownText.contains(QStringLiteral("包名：gimp\n")));

        // Tone digits are not in the pinyin forms; Latin letters joined to pinyin match nothing.
        for (const QString &text : {QStringLiteral("tu2"), QStringLiteral("gnutu")}) {
            // Each round starts with gimp in the pane, from the search above or from the end of
            // the round before. Otherwise an empty pane would not prove that it was cleared.
            window.searchFor(text);
            QTRY_COMPARE(window.counter->text(), QStringLiteral("搜索结果：共0个"));
            QCOMPARE(window.rows(), QStringList());
            QCOMPARE(window.name->text(), QString());
            QCOMPARE(window.info->toPlainText(), QString());
            // The model's record must be emptied together with the widgets; a stale one would let
            // a button act on an application that is no longer shown.
            QCOMPARE(widget.model()->getShowingAppInfo().pkgName, QString());
            // nothing to act on, and the actions say so
            auto *uninstall = widget.findChild<QPushButton *>(QStringLiteral("uninstallButton"));
            // The tool tip gives the reason why the button does nothing. It is empty again further
            // down, when there is an application to act on.
            QVERIFY(!uninstall->toolTip().isEmpty());
            // Made anew in each round, so the count covers this one click only.
            QSignalSpy plans(widget.model(), &AppManagerModel::notifyThreadPlanAptTask);
            uninstall->click();
            // click() returns after the button's handler has run, so a request sent by that
            // handler would be counted by now.
            QCOMPARE(plans.count(), 0);
            // Restores the hit for the checks below and sets up the next round.
            window.searchFor(QStringLiteral("gimp"));
            QTRY_COMPARE(window.counter->text(), QStringLiteral("搜索结果：共1个"));
            QCOMPARE(window.info->toPlainText(), shownText);
            QVERIFY(uninstall->toolTip().isEmpty());
        }
    }

    // Lists built faster than the window handles them: every handling shows the newest, in
    // the one model the window has.
    void quickPicksLeaveOneModel()
    {
        AppManagerWidget widget(m_paths, nullptr);
        Window window(widget);
        WAIT_FOR_START_UP(window);
        QAbstractItemModel *const shownBefore = window.list->model();
        QList<QPointer<QAbstractItemModel>> shownAtEachHandling;
        connect(widget.model(), &AppManagerModel::createListViewModeFinished, &widget,
                [&] { shownAtEachHandling << window.list->model(); });

        const QStringList picks{QStringLiteral("已安装应用"), QStringLiteral("全部应用"),
                                QStringLiteral("已安装应用"), QStringLiteral("全部应用"),
                                QStringLiteral("已安装应用"), QStringLiteral("界面应用")};
        for (const QString &category : picks) {
            window.pick(category);
            window.flushWorker();
        }
        QTRY_COMPARE(shownAtEachHandling.size(), picks.size());
        QAbstractItemModel *newest = window.list->model();
        QCOMPARE(newest, shownBefore);
        for (const QPointer<QAbstractItemModel> &shown : qAsConst(shownAtEachHandling))
            QCOMPARE(shown.data(), newest);
        QCOMPARE(window.counter->text(), QStringLiteral("界面应用：共3个"));
        QCOMPARE(window.rows().size(), 3);
        QCOMPARE(window.list->currentIndex(), newest->index(0, 0));
    }

    // A row made current between two handlings that both get the newest list stays current:
    // the second one has nothing new to show.
    void rowPickedBetweenHandlingsStays()
    {
        AppManagerWidget widget(m_paths, nullptr);
        Window window(widget);
        WAIT_FOR_START_UP(window);
        // Counts the handlings, so the test can tell when both lists have been dealt with.
        QSignalSpy handled(widget.model(), &AppManagerModel::createListViewModeFinished);
        {
            // Holds the worker back until the end of this block. The first pick, the call below
            // and the second pick then wait in that order and are worked off in one go.
            WorkerBarrier::Hold hold(*widget.model());
            window.pick(QStringLiteral("已安装应用"));
            // Between the two lists, as a click of the user's comes: the third row.
            QMetaObject::invokeMethod(
                widget.model()->job(),
                [&window] {
                    // The second hop: running in the worker between the two lists, this posts the
                    // row change to the view's thread, where it lands between the two notices that
                    // a list is finished.
                    QMetaObject::invokeMethod(
                        window.list, [&window] { window.list->setCurrentIndex(window.list->model()->index(2, 0)); },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            window.pick(QStringLiteral("全部应用"));
        }
        // The row change sits between the two handlings, so it has run as well once both are
        // counted, while the captured window still exists.
        QTRY_COMPARE(handled.size(), 2);
        QCOMPARE(window.counter->text(), QStringLiteral("全部应用：共7个"));
        // The first handling already shows the newest list, with row 0 current; then row 2 is
        // picked. A second handling that set the list again would put the row back to 0.
        QCOMPARE(window.list->currentIndex().row(), 2);
        // The pane must follow the picked row too, not only the highlight in the view.
        QCOMPARE(widget.model()->getShowingAppInfo().pkgName, widget.model()->getShowingAppInfoList().at(2).pkgName);
    }

    void fileListAndBack_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("pkgName");
        QTest::addColumn<QString>("fileList");

        // The expected text is read from the same .list file the program reads, so the pane must
        // show it unchanged.
        QTest::newRow("installed") << QStringLiteral("deepin-music") << QStringLiteral("deepin-music")
                                   << readText(dataDir + QStringLiteral("/root/var/lib/dpkg/info/deepin-music.list"));
        // A package that is not installed has no .list file, and the pane stays empty.
        QTest::newRow("not installed") << QStringLiteral("firefox") << QStringLiteral("firefox-esr") << QString();
    }

    void fileListAndBack()
    {
        QFETCH(QString, search);
        AppManagerWidget widget(m_paths, nullptr);
        widget.show();
        Window window(widget);
        WAIT_FOR_START_UP(window);
        window.searchFor(search);
        QTRY_COMPARE(window.counter->text(), QStringLiteral("搜索结果：共1个"));
        const QString infoText = window.info->toPlainText();
        const QString name = window.name->text();
        const QImage picture = window.headerPicture();

        window.fileButton->click();
        QVERIFY(window.fileButton->isChecked());
        QVERIFY(!window.infoButton->isChecked());
        QVERIFY(window.info->isHidden());
        QVERIFY(!window.files->isHidden());
        QTEST(ModelRows::text(window.files->model()), "fileList");
        QCOMPARE(window.name->text(), name);
        QCOMPARE(window.headerPicture(), picture);

        window.infoButton->click();
        QVERIFY(window.infoButton->isChecked());
        QVERIFY(!window.info->isHidden());
        QVERIFY(window.files->isHidden());
        // The hidden pane lets go of the list's rows.
        QCOMPARE(window.files->model()->rowCount(), 0);
        QCOMPARE(window.info->toPlainText(), infoText);
        QTEST(widget.model()->getShowingAppInfo().pkgName, "pkgName");
    }

    // Names and texts from the system are shown as written, markup included, and a field of
    // hundreds of thousands of characters is shown cut to a length the pane lays out at once;
    // the record keeps it whole.
    void systemTextShownAsWrittenAndBounded()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString markup = QStringLiteral("<b style=\"color:red\">警告：系统已损坏</b><img src=\"/etc/passwd\">");
        // Just below the readers' bound on a line (a longer one skips its record).
        const QByteArray longWord(900 * 1000, 'w');
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("var/lib/dpkg/status")),
                                 "Package: zelk-markup\nStatus: install ok installed\nArchitecture: all\nVersion: 1\n"
                                 "Description: "
                                     + markup.toUtf8() + "\n " + longWord + "\n\n"));
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("var/lib/dpkg/info/zelk-markup.list")),
                                 "/usr/share/applications/zelk-markup.desktop\n/usr/share/doc/<i>zelk</i>\n"));
        QVERIFY(
            TestFiles::write(root.filePath(QStringLiteral("usr/share/applications/zelk-markup.desktop")),
                             "[Desktop Entry]\nType=Application\nName=" + markup.toUtf8() + "\nExec=zelk-markup\n"));
        AppManagerWidget widget(SystemPaths::underRoot(root.path()), nullptr);
        widget.resize(1000, 600);
        widget.show();
        Window window(widget);
        QTRY_COMPARE_WITH_TIMEOUT(window.counter->text(), QStringLiteral("全部应用：共1个"), 10000);

        QCOMPARE(window.name->textFormat(), Qt::PlainText);
        QCOMPARE(window.name->text(), markup);
        QCOMPARE(window.rows(), QStringList{markup});
        const QString info = window.info->toPlainText();
        QVERIFY(info.contains(QStringLiteral("应用名：") + markup + QLatin1Char('\n')));
        // The pane holds the template, the markup and the cut word, not the 900,000 characters.
        QVERIFY2(info.size() < DisplayText::fieldLimit + 1000, qPrintable(QString::number(info.size())));
        const QString description = widget.model()->getShowingAppInfo().installedPkgInfo.description;
        // The first line, a line feed, and the continuation line with its leading blank.
        QCOMPARE(description.size(), markup.size() + 2 + longWord.size());
        // The pane shows it as Debian reads it, the continuation line without its blank.
        QVERIFY(info.contains(QStringLiteral("描述：")
                              + DescriptionText::readable(description).left(DisplayText::fieldLimit - 1) + QChar(0x2026)
                              + QLatin1Char('\n')));

        window.fileButton->click();
        QCOMPARE(ModelRows::text(window.files->model()),
                 QStringLiteral("/usr/share/applications/zelk-markup.desktop\n/usr/share/doc/<i>zelk</i>\n"));

        // A repository's version in the install button's tool tip is text as well.
        AM::AppInfo offered;
        offered.pkgName = QStringLiteral("zelk-offered");
        AM::PkgInfo version;
        version.pkgName = offered.pkgName;
        version.version = QStringLiteral("1<img src=\"/etc/passwd\">");
        offered.pkgInfoList << version;
        widget.showAppInfo(offered);
        const QString tip = widget.findChild<QPushButton *>(QStringLiteral("installButton"))->toolTip();
        QVERIFY2(ToolTipText::shown(tip).contains(version.version), qPrintable(tip));

        // An outcome that names the application names it cut, as the header does.
        offered.desktopInfo.name = QString(300 * 1000, QLatin1Char('n'));
        offered.isInstalled = true;
        offered.desktopInfo.exec = QStringLiteral("%U");
        widget.showAppInfo(offered);
        widget.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
        const QString outcome = ReadText::of(widget.findChild<QLabel *>(QStringLiteral("outcomeLabel"))->text());
        QVERIFY2(outcome.startsWith(DisplayText::line(offered.desktopInfo.name)) && outcome.size() < 1000,
                 qPrintable(QString::number(outcome.size())));
    }
};

AM_WIDGET_TEST_MAIN(TestViewFlows, AsRun)

#include "tst_viewflows.moc"
