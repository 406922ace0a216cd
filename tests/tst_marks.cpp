// SPDX-License-Identifier: GPL-3.0-or-later
// Changes marked on several rows of the window over a fixture tree, with stand-ins for apt-get
// and pkexec: marked from the keys, the row's menu and the More menu, one row or a selection;
// shown on the rows and in the panel under the list; applied as one plan and one run; and
// dropped, with the reason shown, when a reload finds that they no longer hold.
#include "aptstandin.h"
#include "catalogue/applistmodel.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "gui/markspanel.h"
#include "readtext.h"
#include "testfiles.h"
#include "widgettestmain.h"
#include "worker/appmanagermodel.h"

#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// The fixture's rows, in name order: zz-app 1.9 installed with 1.10 offered, zz-lib 1.0
// installed, zz-new offered as 2.0 and 1:0.5.
const QStringList kPackages{"zz-app", "zz-lib", "zz-new"};

} // namespace

class TestMarks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_root;
    SystemPaths m_paths;
    std::unique_ptr<AppManagerWidget> m_widget;

    QString standIns() const { return m_work.filePath(QStringLiteral("standins")); }
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    DListView *list() const { return child<DListView>("listView"); }
    MarksPanel *panel() const { return child<MarksPanel>("marksPanel"); }
    QStringList marked() const { return panel()->marks().entries(); }
    QString rowText(int row) const { return list()->model()->index(row, 0).data().toString(); }

    void start()
    {
        m_widget.reset();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(TestFiles::copyTree(QStringLiteral(AM_TEST_DATA_DIR "/install/root"), m_root->path()));
        m_paths = SystemPaths::underRoot(m_root->path());
        m_paths.settleMs = 100;
        QDir(standIns()).removeRecursively();
        QVERIFY(AptStandIn::write(standIns(), m_paths.dpkgStatusFile));
        m_paths.privilegedProgram = AptStandIn::authorised(standIns());
        m_paths.storeProgram = m_work.filePath(QStringLiteral("no-store"));
        m_widget = std::make_unique<AppManagerWidget>(m_paths, nullptr);
        m_widget->resize(900, 600);
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
        QTRY_COMPARE_WITH_TIMEOUT(list()->model()->rowCount(), kPackages.size(), 10000);
        list()->setFocus();
        QTRY_VERIFY(list()->hasFocus());
    }

    // Selects the rows "0", "2", "0-2" (the first, then Shift+Down to the last) or "2+0" (the
    // first, then Ctrl+Up to the other and Ctrl+Space), from the keys.
    void select(const QString &rows)
    {
        const bool picked = rows.contains(QLatin1Char('+'));
        const QChar separator = picked ? QLatin1Char('+') : QLatin1Char('-');
        const int first = rows.section(separator, 0, 0).toInt();
        const int last = rows.section(separator, -1).toInt();
        const QModelIndex index = list()->model()->index(first, 0);
        list()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (picked) {
            for (int row = first; row != last; row += last > first ? 1 : -1)
                QTest::keyClick(list(), last > first ? Qt::Key_Down : Qt::Key_Up, Qt::ControlModifier);
            QTest::keyClick(list(), Qt::Key_Space, Qt::ControlModifier);
            QCOMPARE(list()->selectionModel()->selectedRows().size(), 2);
            return;
        }
        for (int row = first; row < last; ++row)
            QTest::keyClick(list(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(list()->selectionModel()->selectedRows().size(), last - first + 1);
    }

    // "key Ctrl+Del", "row markRemoveAction" (from the row's menu), "more markPurgeAction".
    void act(const QString &how)
    {
        const QString what = how.section(QLatin1Char(' '), 1);
        if (how.startsWith(QLatin1String("key "))) {
            const QKeySequence keys(what);
            QTest::keyClick(list(), Qt::Key(keys[0] & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(keys[0] & Qt::KeyboardModifierMask));
            return;
        }
        QMenu *menu = nullptr;
        if (how.startsWith(QLatin1String("row "))) {
            // As a right click on the current row opens it.
            QMetaObject::invokeMethod(list(), "customContextMenuRequested",
                                      Q_ARG(QPoint, list()->visualRect(list()->currentIndex()).center()));
            QTRY_VERIFY((menu = m_widget->findChild<QMenu *>(QStringLiteral("rowMenu"))) != nullptr);
        } else {
            menu = child<QMenu>("moreMenu");
        }
        for (QAction *action : menu->actions()) {
            if (action->objectName() == what && action->isEnabled())
                action->trigger();
        }
        menu->close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        qRegisterMetaType<AptTask>();
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(AptStandIn::binDir(standIns())) + ':' + m_path);
    }
    void cleanupTestCase()
    {
        m_widget.reset();
        qputenv("PATH", m_path);
    }
    void init() { start(); }

    // Every way of marking, on one row or on several: what each row takes, shown on the row.
    void markRows_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("rowMark"); // of the first marked row
        const QString install = MarksPanel::rowText(ChangeMarks::Kind::Install);
        const QString upgrade = MarksPanel::rowText(ChangeMarks::Kind::Upgrade);
        const QString remove = MarksPanel::rowText(ChangeMarks::Kind::Remove);
        // 1:0.5 is newer than 2.0 by its epoch.
        QTest::newRow("install, by its key") << "2"
                                             << "key Ctrl+I" << QStringList{"zz-new=1:0.5"} << install;
        QTest::newRow("upgrade, from the row's menu")
            << "0"
            << "row markUpgradeAction" << QStringList{"zz-app:amd64=1.10"} << upgrade;
        QTest::newRow("remove, by its key") << "1"
                                            << "key Ctrl+Del" << QStringList{"zz-lib-"} << remove;
        QTest::newRow("remove, from the More menu") << "1"
                                                    << "more markRemoveAction" << QStringList{"zz-lib-"} << remove;
        QTest::newRow("remove a selection: what is installed")
            << "0-2"
            << "key Ctrl+Del" << QStringList{"zz-app-", "zz-lib-"} << remove;
        QTest::newRow("upgrade a selection: what has a newer version")
            << "0-2"
            << "key Ctrl+U" << QStringList{"zz-app:amd64=1.10"} << upgrade;
        QTest::newRow("remove rows picked with Ctrl: the one between stays")
            << "2+0"
            << "key Ctrl+Del" << QStringList{"zz-app-"} << remove;
        QTest::newRow("remove a selection from the menu of its last row")
            << "0-2"
            << "row markRemoveAction" << QStringList{"zz-app-", "zz-lib-"} << remove;
        QTest::newRow("install what is installed: nothing") << "0"
                                                            << "key Ctrl+I" << QStringList{} << "";
    }
    void markRows()
    {
        QFETCH(QString, rows);
        QFETCH(QString, how);
        QFETCH(QStringList, entries);
        QFETCH(QString, rowMark);
        select(rows);
        act(how);
        QCOMPARE(marked(), entries);
        QCOMPARE(panel()->isVisible(), !entries.isEmpty());
        if (entries.isEmpty())
            return;
        QCOMPARE(child<QLabel>("marksCountLabel")->text(),
                 entries.size() == 1 ? MarksPanel::tr("1 change marked")
                                     : MarksPanel::tr("%1 changes marked").arg(entries.size()));
        QCOMPARE(child<QListWidget>("marksList")->count(), entries.size());
        const int row = kPackages.indexOf(AptTask::entryName(entries.first()));
        QCOMPARE(rowText(row), AppListModel::tr("%1 — %2").arg(kPackages.at(row), rowMark));
    }

    // Marks go one by one (the key on the row, Delete in the panel's list) or all at once.
    void unmarkAndClear()
    {
        select(QStringLiteral("0-1"));
        act(QStringLiteral("key Ctrl+Del"));
        select(QStringLiteral("2"));
        act(QStringLiteral("key Ctrl+I"));
        QCOMPARE(marked(), QStringList({"zz-app-", "zz-lib-", "zz-new=1:0.5"}));
        act(QStringLiteral("key Ctrl+N"));
        QCOMPARE(marked(), QStringList({"zz-app-", "zz-lib-"}));
        QCOMPARE(rowText(2), QStringLiteral("zz-new"));

        auto *marksList = child<QListWidget>("marksList");
        marksList->setFocus();
        marksList->setCurrentRow(0);
        QTest::keyClick(marksList, Qt::Key_Delete);
        QCOMPARE(marked(), QStringList{"zz-lib-"});

        QTest::mouseClick(child<QPushButton>("marksClearButton"), Qt::LeftButton);
        QVERIFY(marked().isEmpty());
        QVERIFY(!panel()->isVisible());
        QCOMPARE(rowText(1), QStringLiteral("zz-lib"));
    }

    // An install, a removal and an upgrade: one plan shown, one privileged apt-get run naming
    // them all, and the marks it carried out gone.
    void applyInOneRun()
    {
        select(QStringLiteral("2"));
        act(QStringLiteral("key Ctrl+I"));
        select(QStringLiteral("1"));
        act(QStringLiteral("key Ctrl+Del"));
        select(QStringLiteral("0"));
        act(QStringLiteral("key Ctrl+U"));
        // What the stand-in lists: the removal.
        QVERIFY(AptStandIn::setPlan(standIns(), {QStringLiteral("zz-lib 1.0")}));
        QTest::mouseClick(child<QPushButton>("marksApplyButton"), Qt::LeftButton);
        AptPlanDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<AptPlanDialog *>()) != nullptr, 10000);
        QCOMPARE(dialog->task(), AptTask::changes({"zz-new=1:0.5", "zz-lib-", "zz-app:amd64=1.10"}));
        QCOMPARE(ReadText::of(dialog->title()), AptPlanDialog::tr("Make %1 changes?").arg(3));
        QVERIFY(!child<QPushButton>("marksApplyButton")->isEnabled());
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(marked().isEmpty(), 10000);
        const QStringList calls = AptStandIn::privilegedCalls(standIns());
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().contains(QStringLiteral("|install|zz-new=1:0.5|zz-lib-|zz-app:amd64=1.10|dpkg=")),
                 qPrintable(calls.first()));
        QCOMPARE(AptStandIn::answers(standIns()), QStringList{"Y"});
        QTRY_VERIFY(!panel()->isVisible());
    }

    // A reload that finds a marked package changed drops its mark, and the panel says why.
    void reloadDropsWhatNoLongerHolds()
    {
        select(QStringLiteral("1"));
        act(QStringLiteral("key Ctrl+Del"));
        select(QStringLiteral("2"));
        act(QStringLiteral("key Ctrl+I"));
        // zz-lib goes behind the window's back.
        QFile status(m_paths.dpkgStatusFile);
        QVERIFY(status.open(QIODevice::ReadOnly));
        QList<QByteArray> paragraphs = status.readAll().split('\n');
        status.close();
        QByteArray kept;
        bool skip = false;
        for (const QByteArray &line : paragraphs) {
            if (line.startsWith("Package: "))
                skip = line == "Package: zz-lib";
            if (!skip)
                kept += line + '\n';
        }
        QVERIFY(TestFiles::write(m_paths.dpkgStatusFile, kept, false));
        QTest::keyClick(list(), Qt::Key_F5);

        QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList{"zz-new=1:0.5"}, 10000);
        const QString why = MarksPanel::tr("%1 (%2)").arg(QStringLiteral("zz-lib"),
                                                          MarksPanel::problemText(ChangeMarks::Problem::NotInstalled));
        QCOMPARE(child<QLabel>("marksDroppedLabel")->text(), MarksPanel::tr("No longer marked: %1.").arg(why));
        QVERIFY(child<QLabel>("marksDroppedLabel")->isVisible());
    }
};

AM_WIDGET_TEST_MAIN(TestMarks, AsRun)
#include "tst_marks.moc"
