// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/markspanel.h"

#include "display/displaytext.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Keeps a set of marked package changes, lists them and hands them on together as one task. Marks
// come from actions on the records that m_targets supplies; they go by unmarking, by Clear, when
// new records no longer support them, or when a task has carried them out. Each such change ends
// in refresh(), which rebuilds the list and buttons from m_marks and emits marksChanged. The panel
// runs no task itself: Apply emits applyRequested, and setBusy and taskFinished bring the progress
// and the result back.
MarksPanel::MarksPanel(QWidget *parent)
    : QWidget(parent)
    , m_countLabel(new QLabel(this))
    , m_list(new QListWidget(this))
    , m_droppedLabel(new QLabel(this))
    , m_applyButton(new QPushButton(tr("Apply"), this))
    , m_clearButton(new QPushButton(tr("Clear"), this))
    , m_installAction(addMarkAction(tr("Mark for installation"), "markInstallAction",
                                    QKeySequence(QStringLiteral("Ctrl+I"), QKeySequence::PortableText)))
    , m_upgradeAction(addMarkAction(tr("Mark for upgrade"), "markUpgradeAction",
                                    QKeySequence(QStringLiteral("Ctrl+U"), QKeySequence::PortableText)))
    , m_removeAction(addMarkAction(tr("Mark for removal"), "markRemoveAction",
                                   QKeySequence(QStringLiteral("Ctrl+Del"), QKeySequence::PortableText)))
    , m_unmarkAction(addMarkAction(tr("Unmark"), "unmarkAction",
                                   QKeySequence(QStringLiteral("Ctrl+N"), QKeySequence::PortableText)))
{
    connect(m_installAction, &QAction::triggered, this, [this] { markTargets(ChangeMarks::Kind::Install); });
    connect(m_upgradeAction, &QAction::triggered, this, [this] { markTargets(ChangeMarks::Kind::Upgrade); });
    connect(m_removeAction, &QAction::triggered, this, [this] { markTargets(ChangeMarks::Kind::Remove); });
    connect(m_unmarkAction, &QAction::triggered, this, [this] { unmarkTargets(); });
    setObjectName(QStringLiteral("marksPanel"));
    setAccessibleName(tr("Marked changes"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_countLabel->setObjectName(QStringLiteral("marksCountLabel"));
    row->addWidget(m_countLabel, 1);
    m_applyButton->setObjectName(QStringLiteral("marksApplyButton"));
    m_applyButton->setToolTip(tr("Plans all marked changes together, to be confirmed and carried out in one run"));
    row->addWidget(m_applyButton);
    m_clearButton->setObjectName(QStringLiteral("marksClearButton"));
    m_clearButton->setToolTip(tr("Forgets all marks"));
    row->addWidget(m_clearButton);
    layout->addLayout(row);

    m_list->setObjectName(QStringLiteral("marksList"));
    m_list->setAccessibleName(tr("Marked changes"));
    m_list->setToolTip(tr("Delete unmarks the selected change"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Room for about six lines of text: at a font height of 15 pixels the list grows to 90 at most
    // and scrolls beyond that.
    m_list->setMaximumHeight(m_list->fontMetrics().height() * 6);
    m_list->installEventFilter(this);
    layout->addWidget(m_list);

    m_droppedLabel->setObjectName(QStringLiteral("marksDroppedLabel"));
    m_droppedLabel->setTextFormat(Qt::PlainText);
    m_droppedLabel->setWordWrap(true);
    layout->addWidget(m_droppedLabel);

    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        // Checked here as well as through the button's enabled state, so that no empty task goes
        // out and none while another is running.
        if (!m_marks.isEmpty() && !m_busy)
            Q_EMIT applyRequested(m_marks.task());
    });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clear(); });
    // With no marks and no note yet, this first call hides the panel and sets the actions' initial
    // state.
    refresh();
}

// The note about dropped marks goes too; otherwise its text would keep the panel visible without
// any marks.
void MarksPanel::clear()
{
    m_marks.clear();
    setDroppedNote(QString());
    refresh();
}

// Called from the constructor's initialiser list, so it may use the QWidget base but no member
// that is initialised later. The panel owns the action.
QAction *MarksPanel::addMarkAction(const QString &text, const char *name, const QKeySequence &keys)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    // Keys of the widgets the action is added to (the list), not of the whole window.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

QList<QAction *> MarksPanel::markActions() const
{
    return {m_installAction, m_upgradeAction, m_removeAction, m_unmarkAction};
}

// An action is enabled as soon as one target takes it, so a mixed selection can still be marked in
// part. Without targets, any_of yields false and all four are disabled.
void MarksPanel::updateActions()
{
    const QList<AM::AppInfo> targets = m_targets ? m_targets() : QList<AM::AppInfo>();
    const auto anyTakes = [&targets](ChangeMarks::Kind kind) {
        return std::any_of(targets.cbegin(), targets.cend(), [kind](const AM::AppInfo &app) {
            return ChangeMarks::check(app, kind) == ChangeMarks::Problem::None;
        });
    };
    m_installAction->setEnabled(anyTakes(ChangeMarks::Kind::Install));
    m_upgradeAction->setEnabled(anyTakes(ChangeMarks::Kind::Upgrade));
    m_removeAction->setEnabled(anyTakes(ChangeMarks::Kind::Remove));
    m_unmarkAction->setEnabled(std::any_of(targets.cbegin(), targets.cend(), [this](const AM::AppInfo &app) {
        return m_marks.find(app.pkgName) != nullptr;
    }));
}

void MarksPanel::markTargets(ChangeMarks::Kind kind)
{
    if (!m_targets)
        return;
    const QList<AM::AppInfo> targets = m_targets();
    bool marked = false;
    QStringList refused;
    for (const AM::AppInfo &app : targets) {
        // mark() both checks and enters the mark; None means it was taken. A refused record
        // without a package name is passed over, as there is nothing to call it by.
        const ChangeMarks::Problem problem = m_marks.mark(app, kind);
        if (problem == ChangeMarks::Problem::None)
            marked = true;
        else if (!app.pkgName.isEmpty())
            refused << tr("%1 (%2)").arg(DisplayText::line(app.pkgName), problemText(problem));
    }
    // A new mark makes the note about earlier dropped ones outdated.
    if (marked) {
        setDroppedNote(QString());
        refresh();
    }
    // Of several rows, those that take the mark take it; the others are only said when none did.
    if (!marked && !refused.isEmpty())
        Q_EMIT markRefused(tr("Not marked: %1.").arg(refused.join(QStringLiteral("; "))));
}

void MarksPanel::unmarkTargets()
{
    if (!m_targets)
        return;
    bool changed = false;
    const QList<AM::AppInfo> targets = m_targets();
    // unmark() stands before the ||: the other way round, the first success would short-circuit
    // the rest and leave their marks in place.
    for (const AM::AppInfo &app : targets)
        changed = m_marks.unmark(app.pkgName) || changed;
    if (changed)
        refresh();
}

// Brings the marks in line with newly read records and says which were dropped and why. If none
// were dropped, an earlier note stays.
void MarksPanel::reconcile(const QList<AM::AppInfo> &records)
{
    const QVector<ChangeMarks::Dropped> dropped = m_marks.reconcile(records);
    // What the records say now: the versions shown may have changed too.
    refresh();
    if (dropped.isEmpty())
        return;
    QStringList lines;
    for (const ChangeMarks::Dropped &drop : dropped)
        lines << tr("%1 (%2)").arg(DisplayText::line(drop.mark.pkgName), problemText(drop.problem));
    // Set after refresh(), which may have hidden the panel with its last mark; setting the note
    // shows it again.
    setDroppedNote(tr("No longer marked: %1.").arg(lines.join(QStringLiteral("; "))));
}

// Marks are taken off only after a run that ended as Done, so after a failed or cancelled one they
// remain and can be applied again. A task that matches no mark removes nothing and causes no
// refresh.
void MarksPanel::taskFinished(const AptTask &task, const AptOutcome &outcome)
{
    if (outcome.kind == AptOutcome::Kind::Done && m_marks.removeCarriedOut(task) > 0)
        refresh();
}

// Any running task blocks Apply, but only the run of the marks themselves blocks Clear and puts
// applyText on the Apply button. Once busy is false, applying and its text are ignored.
void MarksPanel::setBusy(bool busy, bool applying, const QString &applyText)
{
    m_busy = busy;
    m_applying = busy && applying;
    m_applyText = m_applying ? applyText : QString();
    refresh();
}

QString MarksPanel::rowText(ChangeMarks::Kind kind)
{
    switch (kind) {
    case ChangeMarks::Kind::Install:
        return tr("marked to install");
    case ChangeMarks::Kind::Upgrade:
        return tr("marked to upgrade");
    case ChangeMarks::Kind::Remove:
        return tr("marked to remove");
    }
    return QString();
}

// The version appears for an install or upgrade, as in "Upgrade foo to 1.2"; a removal names the
// package alone.
QString MarksPanel::markText(const ChangeMarks::Mark &mark)
{
    // Names and versions come from the package lists: one line each.
    const QString name = DisplayText::line(mark.pkgName);
    const QString version = DisplayText::line(mark.version);
    switch (mark.kind) {
    case ChangeMarks::Kind::Install:
        return tr("Install %1 %2").arg(name, version);
    case ChangeMarks::Kind::Upgrade:
        return tr("Upgrade %1 to %2").arg(name, version);
    case ChangeMarks::Kind::Remove:
        return tr("Remove %1").arg(name);
    }
    return QString();
}

// The reason put in brackets after a package name, both for refused marks and for dropped ones.
// None gives an empty string.
QString MarksPanel::problemText(ChangeMarks::Problem problem)
{
    switch (problem) {
    case ChangeMarks::Problem::None:
        break;
    case ChangeMarks::Problem::Gone:
        return tr("no longer in the package lists");
    case ChangeMarks::Problem::NotOffered:
        return tr("no repository offers that version");
    case ChangeMarks::Problem::AlreadyInstalled:
        return tr("already installed");
    case ChangeMarks::Problem::UpToDate:
        return tr("already at its newest version");
    case ChangeMarks::Problem::NotInstalled:
        return tr("not installed");
    }
    return QString();
}

// Keyed by the package name as the mark holds it, not by its display form, so it can be looked up
// from a record.
QHash<QString, QString> MarksPanel::rowTexts() const
{
    QHash<QString, QString> texts;
    for (const ChangeMarks::Mark &mark : m_marks.marks())
        texts.insert(mark.pkgName, rowText(mark.kind));
    return texts;
}

bool MarksPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // These pointers are valid only until refresh() clears the list, so all marks are
            // taken off before it is called.
            const QList<QListWidgetItem *> items = m_list->selectedItems();
            bool changed = false;
            for (const QListWidgetItem *item : items)
                changed = m_marks.unmark(item->data(Qt::UserRole).toString()) || changed;
            if (changed)
                refresh();
            // Both keys are consumed even when nothing was selected.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarksPanel::refresh()
{
    // Read before clear(), which resets the current row to -1.
    const int row = m_list->currentRow();
    m_list->clear();
    for (const ChangeMarks::Mark &mark : m_marks.marks()) {
        auto *item = new QListWidgetItem(markText(mark), m_list);
        // Unmarking needs the exact package name, which the row's text may show altered.
        item->setData(Qt::UserRole, mark.pkgName);
    }
    if (m_list->count() > 0) {
        // Keeps the cursor near its old place: with row 4 current and three marks left, it moves
        // to row 2. NoUpdate leaves the row unselected, so a further Delete does not remove a mark
        // the user did not pick.
        m_list->setCurrentRow(qBound(0, row, m_list->count() - 1), QItemSelectionModel::NoUpdate);
    } else if (m_list->hasFocus()) {
        // The list goes with its last mark: the focus is not lost with it.
        focusNextChild();
    }
    // Whole English words for one and for several; the catalogue has one form for both.
    m_countLabel->setText(m_marks.count() == 1 ? tr("1 change marked") : tr("%1 changes marked").arg(m_marks.count()));
    m_applyButton->setText(m_applyText.isEmpty() ? tr("Apply") : m_applyText);
    m_applyButton->setEnabled(!m_busy && !m_marks.isEmpty());
    m_clearButton->setEnabled(!m_applying && !m_marks.isEmpty());
    const bool anyMarks = !m_marks.isEmpty();
    m_countLabel->setVisible(anyMarks);
    m_applyButton->setVisible(anyMarks);
    m_clearButton->setVisible(anyMarks);
    m_list->setVisible(anyMarks);
    // The note alone is enough to keep the panel open after its last mark has gone.
    setVisible(anyMarks || !m_droppedLabel->text().isEmpty());
    updateActions();
    // Sent on every refresh, also when only the busy state changed. A slot that calls back into
    // refresh() from here would recurse.
    Q_EMIT marksChanged();
}

// Sets the panel's visibility itself, by the same rule as refresh(), because callers may set a
// note without refreshing afterwards.
void MarksPanel::setDroppedNote(const QString &text)
{
    m_droppedLabel->setText(text);
    m_droppedLabel->setVisible(!text.isEmpty());
    setVisible(!m_marks.isEmpty() || !text.isEmpty());
}
