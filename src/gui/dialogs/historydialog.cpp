// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/historydialog.h"

#include "display/displaytext.h"
#include "worker/appmanagermodel.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a top-level row keeps the index of its run.
constexpr int entryRole = Qt::UserRole;

QLabel *noteLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // the logs' texts are data, not markup
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->hide();
    return label;
}

QString groupText(PackageChange::Action action)
{
    switch (action) {
    case PackageChange::Action::Install:
        return HistoryDialog::tr("Installed");
    case PackageChange::Action::Reinstall:
        return HistoryDialog::tr("Reinstalled");
    case PackageChange::Action::Upgrade:
        return HistoryDialog::tr("Upgraded");
    case PackageChange::Action::Downgrade:
        return HistoryDialog::tr("Downgraded");
    case PackageChange::Action::Remove:
        return HistoryDialog::tr("Removed");
    case PackageChange::Action::Purge:
        return HistoryDialog::tr("Purged");
    }
    return QString();
}

QString versionsText(const PackageChange &change)
{
    if (!change.oldVersion.isEmpty() && !change.newVersion.isEmpty() && change.oldVersion != change.newVersion)
        return DisplayText::line(change.oldVersion) + QStringLiteral(" → ") + DisplayText::line(change.newVersion);
    return DisplayText::line(change.newVersion.isEmpty() ? change.oldVersion : change.newVersion);
}

} // namespace

HistoryDialog::HistoryDialog(AppManagerModel *model, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("historyDialog"));
    setWindowTitle(tr("History of package changes"));
    setMinimumSize(640, 420);

    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setPlaceholderText(tr("Search by package or command"));
    m_search->setAccessibleName(tr("Search the history"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("historyTree"));
    m_tree->setAccessibleName(tr("Package changes, newest first"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_tree, 1);

    m_status = noteLabel(this, "historyStatus");
    m_status->setText(tr("Reading the logs…"));
    m_status->show();
    layout->addWidget(m_status);
    m_problems = noteLabel(this, "historyProblems");
    layout->addWidget(m_problems);
    m_note = noteLabel(this, "historyNote");
    layout->addWidget(m_note);

    auto *buttons = new QDialogButtonBox(this);
    m_undoButton = buttons->addButton(tr("Take back…"), QDialogButtonBox::ActionRole);
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    m_undoButton->setToolTip(tr("Plan the changes that take the selected run back"));
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(tr("Close"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_undoButton, &QPushButton::clicked, this, [this] {
        if (const HistoryEntry *entry = currentEntry())
            Q_EMIT undoRequested(*entry);
    });
    connect(m_search, &QLineEdit::textChanged, this, &HistoryDialog::applySearch);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &HistoryDialog::fillEntry);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        m_note->hide();
        updateUndoButton();
    });
    updateUndoButton();

    // Read again after each reload: a change just made, this one's own included, shows.
    connect(model, &AppManagerModel::historyRead, this, &HistoryDialog::setHistory);
    connect(model, &AppManagerModel::loadAppInfosFinished, this, [model] { model->requestHistory(); });
    model->requestHistory();
}

void HistoryDialog::setHistory(const PackageHistory &history)
{
    // The same run stays current when the list is made anew.
    const HistoryEntry *current = currentEntry();
    const qint64 currentStart = current ? current->start : -1;
    const QString currentCommand = current ? current->commandLine : QString();
    m_history = history;
    m_tree->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_history.entries.size());
    QTreeWidgetItem *keep = nullptr;
    for (int i = 0; i < m_history.entries.size(); ++i) {
        const HistoryEntry &entry = m_history.entries.at(i);
        auto *item = new QTreeWidgetItem(entryTexts(entry));
        item->setData(0, entryRole, i);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        item->setToolTip(1, DisplayText::toolTip(entry.commandLine));
        items.append(item);
        if (!keep && entry.start == currentStart && entry.commandLine == currentCommand)
            keep = item;
    }
    m_tree->addTopLevelItems(items);
    if (keep)
        m_tree->setCurrentItem(keep);
    m_status->setText(m_history.entries.isEmpty() ? tr("The logs record no package changes.") : QString());
    m_status->setVisible(m_history.entries.isEmpty());
    m_problems->setText(m_history.problems.join(QLatin1Char('\n')));
    m_problems->setVisible(!m_history.problems.isEmpty());
    applySearch();
    updateUndoButton();
}

QStringList HistoryDialog::entryTexts(const HistoryEntry &entry)
{
    const QString when = QDateTime::fromSecsSinceEpoch(entry.start).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString command = DisplayText::line(entry.commandLine);
    if (entry.source == HistoryEntry::Source::Dpkg)
        command = tr("dpkg (its log names no command)");
    const QString by =
        entry.requestedBy.isEmpty() ? QString() : tr("requested by %1").arg(DisplayText::line(entry.requestedBy));
    return {when, command, by};
}

bool HistoryDialog::matches(const HistoryEntry &entry, const QString &text)
{
    if (text.isEmpty() || entry.commandLine.contains(text, Qt::CaseInsensitive))
        return true;
    return std::any_of(entry.changes.cbegin(), entry.changes.cend(), [&text](const PackageChange &change) {
        return change.name.contains(text, Qt::CaseInsensitive);
    });
}

const HistoryEntry *HistoryDialog::currentEntry() const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    while (item && item->parent())
        item = item->parent();
    if (!item || item->isHidden())
        return nullptr;
    const int index = item->data(0, entryRole).toInt();
    return index >= 0 && index < m_history.entries.size() ? &m_history.entries.at(index) : nullptr;
}

void HistoryDialog::showNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void HistoryDialog::setUndoAllowed(bool allowed)
{
    m_undoAllowed = allowed;
    updateUndoButton();
}

void HistoryDialog::applySearch()
{
    const QString text = m_search->text().trimmed();
    int shown = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        const bool match = matches(m_history.entries.at(item->data(0, entryRole).toInt()), text);
        item->setHidden(!match);
        shown += match ? 1 : 0;
    }
    if (!m_history.entries.isEmpty()) {
        m_status->setText(shown == 0 ? tr("No run names \"%1\".").arg(DisplayText::line(text)) : QString());
        m_status->setVisible(shown == 0);
    }
    updateUndoButton();
}

void HistoryDialog::fillEntry(QTreeWidgetItem *item)
{
    if (item->parent() || item->childCount() > 0)
        return;
    const HistoryEntry &entry = m_history.entries.at(item->data(0, entryRole).toInt());
    // One group per kind of change in the order APT writes them; within each, what was asked
    // for before what only came along.
    QMap<int, QTreeWidgetItem *> groups;
    for (int pass = 0; pass < 2; ++pass) {
        for (const PackageChange &change : entry.changes) {
            if (change.automatic != (pass == 1))
                continue;
            QTreeWidgetItem *&group = groups[int(change.action)];
            if (!group)
                group = new QTreeWidgetItem({groupText(change.action)});
            QString name = DisplayText::line(change.name);
            if (!change.arch.isEmpty())
                name += QLatin1Char(':') + DisplayText::line(change.arch);
            group->addChild(new QTreeWidgetItem(
                {name, versionsText(change), change.automatic ? tr("came along (automatic)") : QString()}));
        }
    }
    for (QTreeWidgetItem *group : qAsConst(groups)) {
        group->setText(0, tr("%1 (%2)").arg(group->text(0)).arg(group->childCount()));
        item->addChild(group);
        group->setExpanded(true);
    }
    if (groups.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void HistoryDialog::updateUndoButton()
{
    m_undoButton->setEnabled(m_undoAllowed && currentEntry() != nullptr);
}
