// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/historydialog.h"

#include "dpkg/systemwatch.h"

#include "display/displaytext.h"
#include "gui/dialogs/historymodel.h"
#include "gui/widgets/wrappedtextlabel.h"
#include "worker/appmanagermodel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Starts hidden and empty, so a label without text takes no room in the layout; whoever sets a
// text must show it too.
WrappedTextLabel *noteLabel(QWidget *parent, const char *name)
{
    auto *label = new WrappedTextLabel(QString(), parent); // the logs' texts are data
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

} // namespace

HistoryDialog::HistoryDialog(AppManagerModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(new HistoryModel(this))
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

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("historyTree"));
    m_tree->setAccessibleName(tr("Package changes, newest first"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Lets the view measure one row for all of them, which holds as long as every row has the same
    // height.
    m_tree->setUniformRowHeights(true);
    // The command takes the width that is left and ends in "…" where it is longer; its
    // tooltip has it whole.
    m_tree->setTextElideMode(Qt::ElideRight);
    m_tree->header()->setStretchLastSection(false);
    // The mode for all columns is set first; set after the next line, it would undo the stretch of
    // column 1.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_tree, 1);

    m_status = noteLabel(this, "historyStatus");
    m_status->setPlainText(tr("Reading the logs…"));
    // Stays until applySearch first runs, which hides it or changes its words.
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
    // A run opened shows its groups open.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // An index with a parent is a group inside a run. Returning here ends the chain, as
        // expanding the groups below emits expanded again.
        if (index.parent().isValid())
            return;
        for (int row = 0; row < m_model->rowCount(index); ++row)
            m_tree->expand(m_model->index(row, 0, index));
    });
    // A reset clears the current index without a currentChanged signal, so the button has to be
    // updated from here.
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryDialog::updateUndoButton);
    // setModel gave the view this selection model, so the connection has to come after it.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // What became of a run stays while the logs are read again after it.
        if (!m_refilling)
            m_note->hide();
        updateUndoButton();
    });
    updateUndoButton();

    // Read again after each reload: a change just made, this one's own included, shows.
    connect(model, &AppManagerModel::historyRead, this, &HistoryDialog::setHistory);
    connect(model, &AppManagerModel::loadAppInfosFinished, this, [model] { model->requestHistory(); });
    // APT ends its entry after dpkg's last change, which the reload may have read before.
    connect(model->systemWatch(), &SystemWatch::logsChanged, this, [model] { model->requestHistory(); });
    // Comes last, once historyRead is connected, so that the answer finds its slot.
    model->requestHistory();
}

void HistoryDialog::setHistory(const PackageHistory &history)
{
    // The same run stays current when the list is made anew.
    const HistoryEntry *current = currentEntry();
    // Copies, because current points into the list that m_model->setHistory is about to replace;
    // -1 and an empty command stand for no current run.
    const qint64 currentStart = current ? current->start : -1;
    const QString currentCommand = current ? current->commandLine : QString();
    m_refilling = true;
    // Clears the flag on every way out; while it is set, changes of the current row leave the note
    // alone.
    const auto refilled = qScopeGuard([this] { m_refilling = false; });
    m_model->setHistory(history);
    const QVector<HistoryEntry> &entries = m_model->history().entries;
    m_problems->setPlainText(m_model->history().problems.join(QLatin1Char('\n')));
    m_problems->setVisible(!m_model->history().problems.isEmpty());
    // Runs before the old run is looked for, so that its index is asked for in the list as
    // filtered.
    applySearch();
    // current serves as a mere yes or no by now and must not be read through. Row numbers can
    // shift when the logs are read again, so the run is found by its start and command together.
    for (int i = 0; current && i < entries.size(); ++i) {
        if (entries.at(i).start == currentStart && entries.at(i).commandLine == currentCommand) {
            m_tree->setCurrentIndex(m_model->indexOfEntry(i));
            break;
        }
    }
}

// The pointer leads into the model's history: use it at once and do not keep it across a
// setHistory. It is null when no run is current.
const HistoryEntry *HistoryDialog::currentEntry() const
{
    const int entry = m_model->entryOf(m_tree->currentIndex());
    return entry >= 0 ? &m_model->history().entries.at(entry) : nullptr;
}

void HistoryDialog::showNote(const QString &text)
{
    m_note->setPlainText(text);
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
    m_model->setFilter(text);
    // Looks at the whole history, not the filtered rows: with five runs and none matching, this is
    // false and shownCount is 0, so the text names the search instead of claiming empty logs.
    const bool none = m_model->history().entries.isEmpty();
    if (none)
        m_status->setPlainText(tr("The logs record no package changes."));
    else if (m_model->shownCount() == 0)
        m_status->setPlainText(tr("No run names \"%1\".").arg(DisplayText::line(text)));
    m_status->setVisible(none || m_model->shownCount() == 0);
}

// Called after a change of either condition, the permission or the current run; neither alone
// enables the button.
void HistoryDialog::updateUndoButton()
{
    m_undoButton->setEnabled(m_undoAllowed && currentEntry() != nullptr);
}
