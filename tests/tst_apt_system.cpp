// SPDX-License-Identifier: GPL-3.0-or-later
// Removals through the real APT and dpkg, as root (scripts/ci.d/40-apt.sh runs it): throwaway
// packages zz-base, zz-plugin and zz-third (both depend on zz-base) are built with dpkg-deb
// and installed with dpkg; the window on this machine's package database removes them
// through the privileged-program seam, whose stand-in runs its arguments as root.
#include "aptstandin.h"
#include "dpkg/lockholder.h"
#include "gui/appmanagerwidget.h"
#include "gui/dialogs/aptplandialog.h"
#include "readtext.h"
#include "testfiles.h"
#include "toolrun.h"
#include "worker/appmanagerjob.h"
#include "worker/appmanagermodel.h"

#include <DApplication>
#include <DListView>

DWIDGET_USE_NAMESPACE

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// These strings serve as package names, as directory names under m_work and as the keys of m_debs,
// so a new entry also needs a buildDeb call in initTestCase.
const QStringList kThrowaway{"zz-base", "zz-plugin", "zz-third"};

// dpkg-query prints three words, and only a fully installed package gives this exact text. A
// removed package that left configuration files reads "deinstall ok config-files", and an unknown
// name prints no status, so both count as not installed.
bool isInstalled(const QString &pkg)
{
    return ToolRun::run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), pkg})
               .output()
           == "install ok installed";
}

} // namespace

class TestAptSystem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QMap<QString, QString> m_debs;
    std::unique_ptr<AppManagerWidget> m_widget;

    QString calls() const { return m_work.filePath(QStringLiteral("calls")); }
    QString hold() const { return m_work.filePath(QStringLiteral("hold")); }
    template<typename T> T *child(const char *name) const { return m_widget->findChild<T *>(QLatin1String(name)); }
    QString outcome() const { return ReadText::of(child<QLabel>("outcomeLabel")->text()); }
    QString shown() const { return m_widget->model()->getShowingAppInfo().pkgName; }

    // Lays out a minimal package tree and packs it. An empty depends leaves out the Depends field,
    // and a failed build returns an empty string, which initTestCase checks for.
    QString buildDeb(const QString &name, const QString &depends)
    {
        const QString tree = m_work.filePath(name);
        QDir().mkpath(tree + QStringLiteral("/DEBIAN"));
        QDir().mkpath(tree + QStringLiteral("/usr/share/") + name);
        TestFiles::write(tree + QStringLiteral("/usr/share/%1/file").arg(name), name.toUtf8() + '\n');
        QByteArray control = "Package: " + name.toUtf8()
                             + "\nVersion: 1.0\nArchitecture: all\nPriority: optional\n"
                               "Maintainer: Zelk Tester <tester@example.org>\n";
        if (!depends.isEmpty())
            control += "Depends: " + depends.toUtf8() + '\n';
        control += "Description: throwaway package of the removal tests\n";
        TestFiles::write(tree + QStringLiteral("/DEBIAN/control"), control);
        const QString deb = m_work.filePath(name + QStringLiteral(".deb"));
        // The option records root as the owner of the packed files, whoever owns them in the
        // temporary tree.
        const ToolRun built = ToolRun::run(QStringLiteral("dpkg-deb"),
                                           {QStringLiteral("--root-owner-group"), QStringLiteral("-b"), tree, deb});
        return built.ok() ? deb : QString();
    }

    void install(const QStringList &names)
    {
        QStringList debs;
        for (const QString &name : names)
            debs << m_debs.value(name);
        const ToolRun installed = ToolRun::dpkg(QStringList{QStringLiteral("-i")} + debs);
        QVERIFY2(installed.ok(), qPrintable(installed.failureText()));
    }

    void remove(const QString &name)
    {
        const ToolRun removed = ToolRun::dpkg({QStringLiteral("-r"), name});
        QVERIFY2(removed.ok(), qPrintable(removed.failureText()));
    }

    // The window on the real system, removing through a stand-in that runs its arguments as
    // root once the hold file is gone; privileged: another stand-in.
    void openWindow(const QString &privileged = QString())
    {
        // Destroys the earlier window before the next is built, so that two never work on the
        // package database at once.
        m_widget.reset();
        // Starts from the paths of the real system and then replaces only the privileged program
        // and the settling time.
        SystemPaths paths = SystemPaths::system();
        paths.privilegedProgram = privileged.isEmpty() ? m_work.filePath(QStringLiteral("authorised")) : privileged;
        paths.settleMs = 500;
        m_widget = std::make_unique<AppManagerWidget>(paths, nullptr);
        m_widget->resize(1000, 700);
        m_widget->show();
        // The tests read the lists and the counter straight after this, so it waits up to two
        // minutes for the content to be shown.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QWidget>("contentWidget")->isHidden(), 120000);
    }

    // Searches and waits for a result that holds the package expected.
    void search(const QString &text, const QString &expected)
    {
        auto *edit = child<QLineEdit>("searchEdit");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        const QString searchCategory = child<QMenu>("categoryMenu")->actions().at(4)->text();
        QTRY_VERIFY_WITH_TIMEOUT(
            child<QLabel>("countLabel")->text().startsWith(searchCategory) && rows().contains(expected), 60000);
    }

    // Reads the model's list, not the view's rows. select() compares the two to learn whether the
    // view has caught up.
    QStringList rows() const
    {
        QStringList names;
        for (const AM::AppInfo &info : m_widget->model()->getShowingAppInfoList())
            names << info.pkgName;
        return names;
    }

    void select(const QString &name)
    {
        auto *list = child<DListView>("listView");
        // The worker may have built the list of a category just picked before the window shows
        // it (the counter names the category already), and an older list of as many rows may
        // still be on screen: the row is picked again until the pane shows the application.
        const auto picked = [&] {
            const int row = rows().indexOf(name);
            // A row number taken from the model's list points at another package while the view
            // still holds a list of a different length, so nothing is picked in that case.
            if (row < 0 || list->model()->rowCount() != rows().size())
                return false;
            // The selection is set again at each attempt, and the attempt counts only once the
            // pane names the package.
            list->setCurrentIndex(list->model()->index(row, 0));
            return shown() == name;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            picked(), qPrintable(shown() + QLatin1String(" shown; rows: ") + rows().join(QLatin1Char(' '))), 60000);
    }

    // Clicks the button and polls until the dialog exists as a child of the window. The caller's
    // QPointer turns null when the dialog is destroyed, which is how the tests see it close.
    void openRemoval(QPointer<AptPlanDialog> &dialog)
    {
        QTest::mouseClick(child<QPushButton>("uninstallButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_widget->findChild<AptPlanDialog *>()) != nullptr, 60000);
    }

    static QStringList listed(AptPlanDialog *dialog)
    {
        QStringList items;
        // A dialog that refuses has no list: a comparison that fails, not a crash.
        auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("planTree"));
        if (!tree)
            return {QStringLiteral("no list: ") + ReadText::of(dialog->title())};
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->parent())
                items << (*it)->text(0) + QLatin1Char(' ') + (*it)->text(1);
        }
        items.sort();
        return items;
    }

    // As the stand-in recorded them into calls(), from apt-get on.
    QStringList privilegedCalls() const { return AptStandIn::privilegedCalls(m_work.path()); }

    // Waits until the worker has run everything posted to it before.
    void barrier()
    {
        // The call is queued in the thread of the job and blocks until it has run there, so calls
        // queued earlier have run first. The captured local outlives the call for the same reason.
        // The job must live in another thread, or this would wait for itself.
        std::atomic<bool> passed{false};
        QMetaObject::invokeMethod(
            m_widget->model()->job(), [&passed] { passed = true; }, Qt::BlockingQueuedConnection);
        QVERIFY(passed);
    }

    void purge()
    {
        for (const QString &name : kThrowaway)
            ToolRun::dpkg({QStringLiteral("-P"), name});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps Qt Test from running the tests, so nothing is installed
        // without root.
        if (::geteuid() != 0)
            QFAIL("needs root: it installs and removes throwaway packages");
        QVERIFY(m_work.isValid());
        // QTemporaryDir creates its directory for the owner alone; 0755 lets processes of other
        // users reach the files in it.
        QVERIFY(::chmod(QFile::encodeName(m_work.path()).constData(), 0755) == 0);
        // Clears what an interrupted run may have left installed.
        purge();
        m_debs.insert(QStringLiteral("zz-base"), buildDeb(QStringLiteral("zz-base"), QString()));
        m_debs.insert(QStringLiteral("zz-plugin"), buildDeb(QStringLiteral("zz-plugin"), QStringLiteral("zz-base")));
        m_debs.insert(QStringLiteral("zz-third"), buildDeb(QStringLiteral("zz-third"), QStringLiteral("zz-base")));
        for (const QString &deb : qAsConst(m_debs))
            QVERIFY(!deb.isEmpty());
        // printf repeats its format for each argument, so the call "apt-get remove zz-base" is
        // logged as "apt-get|remove|zz-base|" and the echo ends the line. The marks show where one
        // argument stops and the next begins.
        const QByteArray record = "printf '%s|' \"$@\" >> '" + QFile::encodeName(calls()) + "'; echo >> '"
                                  + QFile::encodeName(calls()) + "'\n";
        QVERIFY(TestFiles::write(m_work.filePath(QStringLiteral("authorised")),
                                 "#!/bin/sh\n" + record + "while [ -e '" + QFile::encodeName(hold())
                                     + "' ]; do sleep 0.1; done\nexec \"$@\"\n",
                                 true));
        // Prints a message and exits with 126, as pkexec does when its dialog is dismissed,
        // without running its arguments.
        QVERIFY(
            TestFiles::write(m_work.filePath(QStringLiteral("dismissed")),
                             "#!/bin/sh\n" + record
                                 + "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
                             true));
        // zz-third stays out here: two tests install it later as the change made from outside.
        install({QStringLiteral("zz-base"), QStringLiteral("zz-plugin")});
        openWindow();
    }

    void cleanupTestCase()
    {
        // The window goes first, so it does not follow the purge.
        m_widget.reset();
        purge();
    }

    // The dialog lists the dependent that goes along; cancelling removes nothing.
    void dialogListsBothAndCancelRemovesNothing()
    {
        search(QStringLiteral("zz-"), QStringLiteral("zz-base"));
        select(QStringLiteral("zz-base"));
        QPointer<AptPlanDialog> dialog;
        openRemoval(dialog);
        QVERIFY(dialog && dialog->isConfirmable());
        QCOMPARE(listed(dialog), QStringList({"zz-base 1.0", "zz-plugin 1.0"}));
        // Cancelling must destroy the dialog, not just hide it, for the next wait to end.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        // A removal queued by the click would have reached the worker by the time this returns, so
        // the empty log below means something.
        barrier();
        QVERIFY(privilegedCalls().isEmpty());
        QVERIFY(isInstalled(QStringLiteral("zz-base")));
        QVERIFY(isInstalled(QStringLiteral("zz-plugin")));
    }

    // dpkg run outside: the window follows by itself and keeps the search and the selection,
    // and the category of another view.
    void outsideChangesFollowed()
    {
        // The spy is set up before dpkg runs, so that no reload is missed. One install and one
        // removal follow, hence at least two loads at the end.
        QSignalSpy loaded(m_widget->model(), &AppManagerModel::loadAppInfosFinished);
        install({QStringLiteral("zz-third")});
        QTRY_VERIFY_WITH_TIMEOUT(rows().contains(QStringLiteral("zz-third")), 60000);
        QCOMPARE(child<QLineEdit>("searchEdit")->text(), QStringLiteral("zz-"));
        QCOMPARE(shown(), QStringLiteral("zz-base"));

        // Switches from the search to the second category, to show that a reload keeps that view
        // as well.
        QAction *installed = child<QMenu>("categoryMenu")->actions().at(1);
        installed->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>("countLabel")->text().startsWith(installed->text()), 60000);
        select(QStringLiteral("zz-plugin"));
        remove(QStringLiteral("zz-third"));
        QTRY_VERIFY_WITH_TIMEOUT(!rows().contains(QStringLiteral("zz-third")), 60000);
        QVERIFY(installed->isChecked());
        QCOMPARE(shown(), QStringLiteral("zz-plugin"));
        QVERIFY(loaded.count() >= 2);
        // Goes back to the search with zz-base selected, because changedPlanRemovesNothing opens
        // the removal without selecting anything itself.
        search(QStringLiteral("zz-"), QStringLiteral("zz-base"));
        select(QStringLiteral("zz-base"));
    }

    // A dependent installed after the confirmation and before APT runs: APT's list differs
    // from the confirmed one, it is told no, nothing is removed and the window says so.
    void changedPlanRemovesNothing()
    {
        QPointer<AptPlanDialog> dialog;
        openRemoval(dialog);
        QVERIFY(dialog);
        QCOMPARE(listed(dialog), QStringList({"zz-base 1.0", "zz-plugin 1.0"}));
        QVERIFY(TestFiles::write(hold(), QByteArray()));
        QSignalSpy finished(m_widget->model(), &AppManagerModel::aptTaskFinished);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(privilegedCalls().size(), 1, 10000);
        install({QStringLiteral("zz-third")});
        QFile::remove(hold());
        QVERIFY(finished.wait(120000));
        const AptOutcome outcome = finished.first().at(1).value<AptOutcome>();
        QCOMPARE(int(outcome.kind), int(AptOutcome::Kind::PlanChanged));
        QCOMPARE(outcome.listed.removed, QStringList({"zz-base (1.0)", "zz-plugin (1.0)", "zz-third (1.0)"}));
        QCOMPARE(this->outcome(), AptPlanDialog::outcomeText(AptTask::remove(QStringLiteral("zz-base")), outcome));
        for (const QString &name : kThrowaway)
            QVERIFY2(isInstalled(name), qPrintable(name));
        remove(QStringLiteral("zz-third"));
        QTRY_VERIFY_WITH_TIMEOUT(!rows().contains(QStringLiteral("zz-third")), 60000);
        QFile::remove(calls());
    }

    // Confirmed while another program holds the package system's lock: the window names it and
    // waits; once it lets go, both go, and the window shows them gone without a reload by hand.
    void confirmedRemovalRemovesBoth()
    {
        select(QStringLiteral("zz-base"));
        QPointer<AptPlanDialog> dialog;
        openRemoval(dialog);
        QVERIFY(dialog);
        QCOMPARE(listed(dialog), QStringList({"zz-base 1.0", "zz-plugin 1.0"}));
        // -o: the lock is flock's own, not its child's, so that it goes with flock
        QProcess holder;
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-o"), QStringLiteral("-x"), SystemPaths::system().dpkgLockFile,
                      QStringLiteral("sleep"), QStringLiteral("120")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(LockHolder::find(SystemPaths::system()).pid == holder.processId(), 10000);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        const QString waiting = AppManagerWidget::tr("%1 is using the package system; waiting…")
                                    .arg(QStringLiteral("flock (%1)").arg(holder.processId()));
        QTRY_COMPARE_WITH_TIMEOUT(child<QWidget>("lockWait")->findChild<QLabel *>()->text(), waiting, 10000);
        QVERIFY(child<QWidget>("lockWait")->isVisible());
        QTest::qWait(1000);
        QVERIFY(privilegedCalls().isEmpty());
        QVERIFY(isInstalled(QStringLiteral("zz-base")));
        holder.terminate();
        QVERIFY(holder.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(outcome(),
                                  AptPlanDialog::tr("Removed: %1.").arg(QStringLiteral("zz-base, zz-plugin")), 120000);
        QCOMPARE(privilegedCalls(), QStringList{AptStandIn::removalCall(QStringLiteral("zz-base"))});
        QVERIFY(!isInstalled(QStringLiteral("zz-base")));
        QVERIFY(!isInstalled(QStringLiteral("zz-plugin")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !rows().contains(QStringLiteral("zz-base")) && !rows().contains(QStringLiteral("zz-plugin")), 60000);
        QCOMPARE(child<QLineEdit>("searchEdit")->text(), QStringLiteral("zz-"));
        QFile::remove(calls());
    }

    // An essential package: APT's reason instead of a question, and nothing runs.
    void essentialPackageRefused()
    {
        search(QStringLiteral("bash"), QStringLiteral("bash"));
        select(QStringLiteral("bash"));
        if (QTest::currentTestFailed())
            return;
        QPointer<AptPlanDialog> dialog;
        openRemoval(dialog);
        QVERIFY(dialog && !dialog->isConfirmable());
        QCOMPARE(dialog->plan().essential, QStringList{QStringLiteral("bash")});
        const QString said = ReadText::of(dialog->findChild<QLabel *>(QStringLiteral("refusalLabel"))->text());
        QVERIFY2(said.contains(QStringLiteral("WARNING: The following essential packages will be removed.")),
                 qPrintable(said));
        QVERIFY(dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")) == nullptr);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        barrier();
        QVERIFY(privilegedCalls().isEmpty());
        QVERIFY(isInstalled(QStringLiteral("bash")));
    }

    // A refused authorisation: the window says so, and nothing is removed.
    void refusedAuthorisation()
    {
        // The confirmed removal took both packages away. Only zz-base comes back, so the dialog
        // lists one entry this time.
        install({QStringLiteral("zz-base")});
        openWindow(m_work.filePath(QStringLiteral("dismissed")));
        search(QStringLiteral("zz-"), QStringLiteral("zz-base"));
        select(QStringLiteral("zz-base"));
        QPointer<AptPlanDialog> dialog;
        openRemoval(dialog);
        QVERIFY(dialog);
        QCOMPARE(listed(dialog), QStringList({"zz-base 1.0"}));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            outcome(), AptPlanDialog::tr("The authorisation was refused or cancelled: nothing was changed."), 60000);
        QVERIFY(isInstalled(QStringLiteral("zz-base")));
    }
};

// Written out instead of using a Qt Test macro because the window needs a DApplication.
int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while the application object is built, so this has to come
    // first. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DApplication app(argc, argv);
    // The tests close dialogs and replace the window, and none of that should ask the application
    // to quit.
    app.setQuitOnLastWindowClosed(false);
    TestAptSystem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apt_system.moc"
