// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/appiconcache.h"
#include "catalogue/applistmodel.h"
#include "display/displaytext.h"
#include "hostileicons.h"
#include "testfiles.h"
#include "worker/appmanagermodel.h"

#include <QListView>
#include <QPainter>
#include <QtTest>

#include <atomic>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

AM::AppInfo app(const QString &pkgName, const QString &displayName = QString(), const QString &iconName = QString())
{
    AM::AppInfo info;
    info.pkgName = pkgName;
    info.desktopInfo.name = displayName;
    info.desktopInfo.iconName = iconName;
    return info;
}

QImage picture(const QIcon &icon)
{
    return icon.pixmap(QSize(40, 40), QIcon::Normal, QIcon::Off).toImage();
}

// Row by row: the text, the icon's picture, and that nothing but these two roles is set.
void compareRows(QAbstractItemModel *model, const QStringList &texts, const QStringList &iconNames)
{
    QCOMPARE(model->rowCount(), texts.size());
    QCOMPARE(model->columnCount(), 1);
    for (int row = 0; row < texts.size(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), texts.at(row));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QIcon expected = QIcon::fromTheme(iconNames.at(row));
        QCOMPARE(icon.isNull(), expected.isNull());
        QCOMPARE(picture(icon), picture(expected));
        QCOMPARE(model->itemData(index).keys(), (QList<int>{Qt::DisplayRole, Qt::DecorationRole}));
    }
}

QIcon executableIcon()
{
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
}

// The largest resident size this process has had so far, in MB.
long peakResidentMb()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const QByteArray alphaInstalled = "Package: alpha\nVersion: 1\nArchitecture: all\nDescription: a\n\n";

// Holds the worker in the log line that ends the merge of a package list, until released
// (or destroyed), so that a test sees the map as it stands in the middle of a reload.
class ReloadGate
{
public:
    ReloadGate()
    {
        s_previous = qInstallMessageHandler(hold);
        s_gate = this;
    }
    ~ReloadGate()
    {
        release();
        s_gate = nullptr;
        qInstallMessageHandler(s_previous);
    }
    bool isHolding() const { return m_holding.loadAcquire() != 0; }
    void release() { m_open.release(); }

private:
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        ReloadGate *gate = s_gate.load();
        if (gate && QThread::currentThread() != QCoreApplication::instance()->thread()
            && message.startsWith(QLatin1String("void AppManagerJob::loadSrvAppInfosFromFile("))
            && gate->m_used.testAndSetOrdered(0, 1)) {
            gate->m_holding.storeRelease(1);
            gate->m_open.acquire();
        }
        if (const QtMessageHandler previous = s_previous.load())
            previous(type, context, message);
    }

    static std::atomic<ReloadGate *> s_gate;
    static std::atomic<QtMessageHandler> s_previous;
    QSemaphore m_open;
    QAtomicInt m_used;
    QAtomicInt m_holding;
};

std::atomic<ReloadGate *> ReloadGate::s_gate{nullptr};
std::atomic<QtMessageHandler> ReloadGate::s_previous{nullptr};

} // namespace

class TestListViewMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QIcon::setThemeSearchPaths({QStringLiteral(AM_TEST_DATA_DIR "/view/icons")});
        QIcon::setThemeName(QStringLiteral("zelk-test"));
        QVERIFY(!QIcon::fromTheme(QStringLiteral("zelk-music")).isNull());
        QCOMPARE(picture(QIcon::fromTheme(QStringLiteral("zelk-music"))).pixelColor(20, 20), QColor(0xd0, 0x20, 0x20));
    }

    void rows_data()
    {
        QTest::addColumn<QList<AM::AppInfo>>("list");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("iconNames");

        QTest::newRow("display name and icon")
            << QList<AM::AppInfo>{app(QStringLiteral("deepin-music"), QStringLiteral("音乐"),
                                      QStringLiteral("zelk-music"))}
            << QStringList{QStringLiteral("音乐")} << QStringList{QStringLiteral("zelk-music")};
        QTest::newRow("no desktop entry")
            << QList<AM::AppInfo>{app(QStringLiteral("firefox-esr"))} << QStringList{QStringLiteral("firefox-esr")}
            << QStringList{QStringLiteral("application-x-executable")};
        // A row is never left without an icon.
        QTest::newRow("icon the theme lacks: the one of applications without an icon")
            << QList<AM::AppInfo>{app(QStringLiteral("zelk-odd"), QStringLiteral("Odd"),
                                      QStringLiteral("zelk-missing"))}
            << QStringList{QStringLiteral("Odd")} << QStringList{QStringLiteral("application-x-executable")};
        QTest::newRow("a theme name that climbs out of the theme")
            << QList<AM::AppInfo>{app(QStringLiteral("zelk-odd"), QStringLiteral("Odd"),
                                      QStringLiteral("../apps/zelk-music"))}
            << QStringList{QStringLiteral("Odd")} << QStringList{QStringLiteral("application-x-executable")};
        QTest::newRow("same display name twice, order kept")
            << QList<AM::AppInfo>{app(QStringLiteral("zz-player"), QStringLiteral("播放器"),
                                      QStringLiteral("zelk-player")),
                                  app(QStringLiteral("aa-player"), QStringLiteral("播放器")),
                                  app(QStringLiteral("deepin-music"), QStringLiteral("音乐"),
                                      QStringLiteral("zelk-music"))}
            << QStringList{QStringLiteral("播放器"), QStringLiteral("播放器"), QStringLiteral("音乐")}
            << QStringList{QStringLiteral("zelk-player"), QStringLiteral("application-x-executable"),
                           QStringLiteral("zelk-music")};
        // A desktop entry's name of two million characters took a second of the GUI thread at
        // each paint of its row: the row shows it cut, the record keeps it.
        const QString longName(2 * 1000 * 1000, QLatin1Char('w'));
        QTest::newRow("a name beyond the display bound")
            << QList<AM::AppInfo>{app(QStringLiteral("zelk-long"), longName)}
            << QStringList{DisplayText::bounded(longName, DisplayText::lineLimit)}
            << QStringList{QStringLiteral("application-x-executable")};
        QTest::newRow("empty") << QList<AM::AppInfo>() << QStringList() << QStringList();
    }

    void rows()
    {
        QFETCH(QList<AM::AppInfo>, list);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, iconNames);
        AppListModel model;
        model.icons().setFallback(executableIcon());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.setApps(list, 1).isEmpty());
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.serial(), quint64(1));
        compareRows(&model, texts, iconNames);
    }

    // An Icon value that names a file is read as every other file of the system is and
    // decoded at most at the drawn size; whatever cannot be shown gets the fallback, at once,
    // and nothing of a huge picture is decoded.
    void iconFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a PNG larger than drawn") << "256x256.png" << true;
        QTest::newRow("an SVG") << "small.svg" << true;
        QTest::newRow("a FIFO") << "fifo.png" << false;
        QTest::newRow("a link to a FIFO") << "link-to-fifo.png" << false;
        QTest::newRow("a PNG of 40000x40000 pixels") << "40000x40000.png" << false;
        QTest::newRow("an SVG of 50 MB") << "50MB.svg" << false;
        QTest::newRow("not a picture") << "not-a-picture.png" << false;
        QTest::newRow("no such file") << "missing.png" << false;
    }

    void iconFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loads);
        QTemporaryDir dir;
        const QString path = HostileIcons::make(dir, kind);
        const long peakBefore = peakResidentMb();
        QElapsedTimer timer;
        timer.start();
        QString error;
        const QImage image = AppIconCache::loadFile(path, QSize(64, 64), error);
        QCOMPARE(!image.isNull(), loads);
        QCOMPARE(error.isEmpty(), loads);
        if (loads) {
            QVERIFY(image.width() <= 64 && image.height() <= 64);
            QCOMPARE(image.pixelColor(image.rect().center()), QColor(0, 0xff, 0));
        }
        // Decoded on a thread of the pool, the fallback meanwhile.
        const QIcon fallback = executableIcon();
        AppIconCache cache(fallback);
        QSignalSpy loaded(&cache, &AppIconCache::iconLoaded);
        QCOMPARE(picture(cache.icon(path)), picture(fallback));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(loaded.constFirst().constFirst().toString(), path);
        QCOMPARE(picture(cache.icon(path)) == picture(fallback), !loads);
        QVERIFY(!loaded.wait(50));
        // Generous bounds: they prove that nothing waits or decodes gigapixels.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(peakResidentMb() - peakBefore < 200, qPrintable(QString::number(peakResidentMb() - peakBefore)));
    }

    // The theme's own files are opened by Qt's loader with a plain open(): a FIFO for the
    // icon's name in one of the theme's folders, or as its index.theme, gets the fallback
    // instead of holding the window (this test would hang).
    void themeFilesThatBlock_data()
    {
        QTest::addColumn<QString>("fifo"); // under the theme's folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("themed");
        QTest::newRow("a regular icon beside a FIFO") << "48x48/apps/zz-fifo.png"
                                                      << "zelk-music" << true;
        QTest::newRow("the icon a FIFO") << "48x48/apps/zz-fifo.png"
                                         << "zz-fifo" << false;
        QTest::newRow("the icon a FIFO in an inherited theme") << "../zz-base/48x48/apps/zz-fifo.svg"
                                                               << "zz-fifo" << false;
        QTest::newRow("index.theme a FIFO") << "../zz-base/index.theme"
                                            << "zelk-music" << false;
    }

    void themeFilesThatBlock()
    {
        QFETCH(QString, fifo);
        QFETCH(QString, name);
        QFETCH(bool, themed);
        QTemporaryDir dir;
        const QString theme = dir.path() + QStringLiteral("/zz-theme");
        QVERIFY(TestFiles::write(theme + QStringLiteral("/index.theme"),
                                 "[Icon Theme]\nName=zz\nInherits=zz-base\nDirectories=48x48/apps\n\n"
                                 "[48x48/apps]\nSize=48\n"));
        const QString music = QStringLiteral(AM_TEST_DATA_DIR "/view/icons/zelk-test/48x48/apps/zelk-music.png");
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
        QVERIFY(QFile::copy(music, theme + QStringLiteral("/48x48/apps/zelk-music.png")));
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/zz-base/48x48/apps")));
        if (!fifo.startsWith(QLatin1String("../zz-base/index.theme")))
            QVERIFY(TestFiles::write(dir.path() + QStringLiteral("/zz-base/index.theme"),
                                     "[Icon Theme]\nName=zz-base\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n"));
        QCOMPARE(::mkfifo(QFile::encodeName(QDir::cleanPath(theme + QLatin1Char('/') + fifo)).constData(), 0644), 0);

        const QStringList paths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("zz-theme"));
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(themeName);
        });
        // A plain picture: a theme's icon would be looked up again in the new theme.
        QPixmap blue(40, 40);
        blue.fill(Qt::blue);
        AppIconCache cache{QIcon(blue)};
        const QIcon icon = cache.icon(name);
        QCOMPARE(picture(icon) == picture(cache.fallback()), !themed);
        if (themed)
            QCOMPARE(picture(icon).pixelColor(20, 20), QColor(0xd0, 0x20, 0x20));
    }

    // Rows whose icons cannot be shown are listed and painted with the fallback icon.
    void hostileIconsInTheList()
    {
        QTemporaryDir dir;
        QList<AM::AppInfo> list;
        for (const char *kind : {"fifo.png", "link-to-fifo.png", "40000x40000.png", "50MB.svg", "missing.png"})
            list << app(QString::fromLatin1(kind), QString::fromLatin1(kind),
                        HostileIcons::make(dir, QString::fromLatin1(kind)));
        AppListModel model;
        model.icons().setFallback(executableIcon());
        model.setApps(list, 1);
        QListView view;
        view.setModel(&model);
        view.resize(300, 400);
        QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
        QElapsedTimer timer;
        timer.start();
        view.grab();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // Each file once, whatever was asked meanwhile; then the rows again.
        QTRY_COMPARE(redrawn.count(), list.size());
        view.grab();
        QVERIFY(!redrawn.wait(50));
        for (int row = 0; row < list.size(); ++row)
            QCOMPARE(picture(model.index(row).data(Qt::DecorationRole).value<QIcon>()), picture(executableIcon()));
    }

    // The worker stores each list view mode; the one model on this thread, a child of the
    // facade, shows the newest when its finished signal comes.
    void shownByTheGuiModel()
    {
        QTemporaryDir root;
        AppManagerModel model(SystemPaths::underRoot(root.path()));
        AppListModel *listModel = model.getListViewModel();
        QCOMPARE(listModel->parent(), &model);
        QCOMPARE(listModel->thread(), QThread::currentThread());
        listModel->icons().setFallback(executableIcon());
        QSignalSpy built(&model, &AppManagerModel::createListViewModeFinished);
        const QList<AM::AppInfo> first{
            app(QStringLiteral("deepin-music"), QStringLiteral("音乐"), QStringLiteral("zelk-music")),
            app(QStringLiteral("firefox-esr"))};
        Q_EMIT model.notifyThreadCreateListViewMode(first);
        QVERIFY(built.wait(10000));
        QCOMPARE(model.getListViewModel(), listModel);
        QCOMPARE(model.getShowingAppInfoList().size(), 2);
        QCOMPARE(model.getShowingAppInfoList().at(1).pkgName, QStringLiteral("firefox-esr"));
        compareRows(listModel, {QStringLiteral("音乐"), QStringLiteral("firefox-esr")},
                    {QStringLiteral("zelk-music"), QStringLiteral("application-x-executable")});
        const quint64 firstSerial = listModel->serial();

        Q_EMIT model.notifyThreadCreateListViewMode({});
        QVERIFY(built.wait(10000));
        QCOMPARE(model.getListViewModel(), listModel);
        QCOMPARE(listModel->rowCount(), 0);
        QVERIFY(listModel->serial() > firstSerial);
        QVERIFY(model.getShowingAppInfoList().isEmpty());
    }

    // The list the window takes: after a reload the one made when it ended; while one runs,
    // what has been merged so far, not what the last reload left.
    void appListWhileAReloadRuns()
    {
        QTemporaryDir root;
        QVERIFY(TestFiles::write(root.filePath(QStringLiteral("etc/apt/sources.list")),
                                 "deb http://mirror.example/debian bookworm main\n"));
        QVERIFY(
            TestFiles::write(root.filePath(QStringLiteral(
                                 "var/lib/apt/lists/mirror.example_debian_dists_bookworm_main_binary-all_Packages")),
                             "Package: alpha\nVersion: 1\nArchitecture: all\nFilename: pool/a.deb\n\n"
                             "Package: beta\nVersion: 1\nArchitecture: all\nFilename: pool/b.deb\n\n"));
        const QString status = root.filePath(QStringLiteral("var/lib/dpkg/status"));
        QVERIFY(TestFiles::write(status, alphaInstalled));
        AppManagerModel model(SystemPaths::underRoot(root.path()));
        QSignalSpy loaded(&model, &AppManagerModel::loadAppInfosFinished);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(model.getAppInfoList().size(), 2);
        QVERIFY(model.getAppInfoList().at(0).isInstalled);

        // The next reload is held once its package list is merged, before the status file:
        // the worker waits in its own log line until the test lets it go on.
        ReloadGate gate;
        Q_EMIT model.notifyThreadreloadAppInfos();
        auto mergedSoFar = [&model] {
            const QList<AM::AppInfo> list = model.getAppInfoList();
            return list.size() == 2 && !list.at(0).isInstalled && !list.at(1).isInstalled;
        };
        QTRY_VERIFY(gate.isHolding());
        QVERIFY(mergedSoFar());
        gate.release();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(model.getAppInfoList().size(), 2);
        QVERIFY(model.getAppInfoList().at(0).isInstalled);
        QCOMPARE(model.getAppInfoList().at(1).pkgName, QStringLiteral("beta"));
    }
};

QTEST_MAIN(TestListViewMode)
#include "tst_listviewmode.moc"
