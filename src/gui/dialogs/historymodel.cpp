// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/historymodel.h"

#include "display/displaytext.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace {

// An index's internal id: 0 for a run's row; for a group row, its run's row + 1 shifted up;
// for a package row, the same with its group's row + 1 in the low byte.
constexpr int groupBits = 8;
// The low byte holds a group's row + 1, which fits because groupsOf() makes at most one group per
// kind of change, far fewer than 255. With 8 bits the mask is 0xFF, so id 770 (3 * 256 + 2) splits
// into run row 2 and group row 1.
constexpr quintptr groupMask = (quintptr(1) << groupBits) - 1;

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// out a kind added later. The empty text at the end covers a value outside the enum.
QString groupText(PackageChange::Action action)
{
    switch (action) {
    case PackageChange::Action::Install:
        return HistoryModel::tr("Installed");
    case PackageChange::Action::Reinstall:
        return HistoryModel::tr("Reinstalled");
    case PackageChange::Action::Upgrade:
        return HistoryModel::tr("Upgraded");
    case PackageChange::Action::Downgrade:
        return HistoryModel::tr("Downgraded");
    case PackageChange::Action::Remove:
        return HistoryModel::tr("Removed");
    case PackageChange::Action::Purge:
        return HistoryModel::tr("Purged");
    }
    return QString();
}

QString versionsText(const PackageChange &change)
{
    // The arrow needs two versions that differ: "1.0" and "1.1" give "1.0 → 1.1".
    if (!change.oldVersion.isEmpty() && !change.newVersion.isEmpty() && change.oldVersion != change.newVersion)
        return DisplayText::line(change.oldVersion) + QStringLiteral(" → ") + DisplayText::line(change.newVersion);
    // A change with one version shows that one, whichever side it is on, and two equal versions
    // are shown once.
    return DisplayText::line(change.newVersion.isEmpty() ? change.oldVersion : change.newVersion);
}

// A configuration option of apt-get's command line: "-o Name=value", "-oName=value",
// "--option Name=value" or "--option=Name=value". Returns how many words it takes from
// `word` on, 0 when the word is none.
int optionWords(const QStringList &words, int word)
{
    const QString &text = words.at(word);
    // A bare option as the last word has no value after it and counts as one word, so that a
    // caller that skips by this number does not step past the end.
    if (text == QLatin1String("-o") || text == QLatin1String("--option"))
        return word + 1 < words.size() ? 2 : 1;
    // The long form needs its own test, as its second character is a dash and "-o" does not match
    // it.
    return text.startsWith(QLatin1String("-o")) || text.startsWith(QLatin1String("--option=")) ? 1 : 0;
}

} // namespace

HistoryModel::HistoryModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

// Shows every run again whatever filter was set before, so a caller that wants the filter kept has
// to call setFilter() afterwards. The cached groups go too: they are kept by a run's index, which
// means another run in the new history.
void HistoryModel::setHistory(const PackageHistory &history)
{
    beginResetModel();
    m_history = history;
    m_groups.clear();
    m_shown.resize(m_history.entries.size());
    // Row n shows entry n until a filter is set. The ascending order made here is what
    // indexOfEntry() searches by.
    std::iota(m_shown.begin(), m_shown.end(), 0);
    endResetModel();
}

// Filters the whole history each time, not the rows shown so far, so a shorter text brings runs
// back. The groups stay cached, since they are kept by entry and not by row.
void HistoryModel::setFilter(const QString &text)
{
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_history.entries.size(); ++i) {
        if (matches(m_history.entries.at(i), text))
            m_shown.append(i);
    }
    endResetModel();
}

int HistoryModel::entryOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    // For id 770, of a package in the second group of run row 2, the shift gives 3 and the
    // subtraction 2. A run's own row has id 0, so there the index's row is used.
    const int row = index.internalId() == 0 ? index.row() : int(index.internalId() >> groupBits) - 1;
    return m_shown.value(row, -1);
}

QModelIndex HistoryModel::indexOfEntry(int entry) const
{
    // The binary search relies on m_shown ascending, which setHistory() and setFilter() both keep.
    // With 0, 3, 7 shown, entry 3 is found at row 1, while the search for 5 stops at 7, which is
    // not equal, so the index is invalid.
    const auto found = std::lower_bound(m_shown.cbegin(), m_shown.cend(), entry);
    return found != m_shown.cend() && *found == entry ? index(int(found - m_shown.cbegin()), 0) : QModelIndex();
}

QStringList HistoryModel::entryTexts(const HistoryEntry &entry)
{
    // The start is in seconds since the epoch and is shown in local time.
    const QString when = QDateTime::fromSecsSinceEpoch(entry.start).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString command = entry.source == HistoryEntry::Source::Dpkg
                                ? tr("dpkg (its log names no command)")
                                : DisplayText::line(readableCommand(entry.commandLine));
    const QString by =
        entry.requestedBy.isEmpty() ? QString() : tr("requested by %1").arg(DisplayText::line(entry.requestedBy));
    // The order is that of the columns: data() picks a text by its column number.
    return {when, command, by};
}

QString HistoryModel::readableCommand(const QString &commandLine)
{
    const QStringList words = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList kept;
    for (int word = 0; word < words.size();) {
        const int option = optionWords(words, word);
        if (option == 0)
            kept << words.at(word);
        // An option is skipped with its value, any other word advances by one. "apt-get -o A=b
        // install vim" becomes "apt-get install vim", and runs of spaces shrink to one.
        word += qMax(option, 1);
    }
    return kept.join(QLatin1Char(' '));
}

QString HistoryModel::commandToolTip(const QString &commandLine)
{
    // The whole line, each option on a line of its own: one line of them runs off the screen.
    const QStringList words = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString text;
    for (int word = 0; word < words.size(); ++word) {
        // The value after a bare "-o" is no option by itself, so it stays on the line of its "-o".
        if (word > 0)
            text += optionWords(words, word) > 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        text += words.at(word);
    }
    return DisplayText::toolTip(DisplayText::text(text));
}

bool HistoryModel::matches(const HistoryEntry &entry, const QString &text)
{
    // The raw command line is searched, so a text can match an option that readableCommand()
    // leaves out of the row.
    if (text.isEmpty() || entry.commandLine.contains(text, Qt::CaseInsensitive))
        return true;
    return std::any_of(entry.changes.cbegin(), entry.changes.cend(), [&text](const PackageChange &change) {
        return change.name.contains(text, Qt::CaseInsensitive);
    });
}

const QVector<HistoryModel::Group> &HistoryModel::groupsOf(int shownRow) const
{
    // Rows are translated to entries first, because a row means another run as soon as the filter
    // changes. The row must be a shown one: at() does not accept others.
    const int entry = m_shown.at(shownRow);
    auto found = m_groups.find(entry);
    if (found != m_groups.end())
        return found.value();
    // One group per kind of change in the order APT writes them; within each, what was
    // asked for before what only came along.
    QVector<Group> groups;
    const QVector<PackageChange> &changes = m_history.entries.at(entry).changes;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < changes.size(); ++i) {
            // The first pass takes the changes asked for, the second the automatic ones. With an
            // automatic upgrade at 0, a requested install at 1 and a requested upgrade at 2, the
            // install group holds 1 and the upgrade group holds 2, 0.
            if (changes.at(i).automatic != (pass == 1))
                continue;
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const Group &g) { return g.action == changes.at(i).action; });
            // A group is made only for a change that goes into it, so none is empty. insert()
            // returns a fresh iterator, as growing the vector invalidates the old one.
            if (group == groups.end())
                group = groups.insert(groups.end(), Group{changes.at(i).action, {}});
            group->changes.append(i);
        }
    }
    // The order comes from the numeric values of the enum, so reordering PackageChange::Action
    // reorders the groups in the view.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return int(a.action) < int(b.action); });
    return m_groups.insert(entry, groups).value();
}

QModelIndex HistoryModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount() gives 0 for a package row and for a parent outside column 0, so past this check a
    // valid parent is a run or a group.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // Under run row 2 each group gets the id 3 * 256 = 768; the + 1 keeps the groups of the first
    // run from getting 0, which marks a run.
    if (parent.internalId() == 0)
        return createIndex(row, column, quintptr(parent.row() + 1) << groupBits);
    // The parent's low byte is still empty, so its row + 1 can be put in: group row 1 under id 768
    // gives 770.
    return createIndex(row, column, parent.internalId() | quintptr(parent.row() + 1));
}

// Undoes what index() packed. Parents are given in column 0, the only column rowCount() reports
// children for.
QModelIndex HistoryModel::parent(const QModelIndex &index) const
{
    const quintptr id = index.isValid() ? index.internalId() : 0;
    if (id == 0)
        return QModelIndex();
    const int runRow = int(id >> groupBits) - 1;
    if ((id & groupMask) == 0)
        return createIndex(runRow, 0, quintptr(0));
    // Id 770 leads to group row 1 with id 768, the very index that index() makes for that group.
    return createIndex(int(id & groupMask) - 1, 0, id & ~groupMask);
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_shown.size();
    if (parent.column() != 0)
        return 0;
    const quintptr id = parent.internalId();
    // Asking for a run's number of groups is what builds them.
    if (id == 0)
        return groupsOf(parent.row()).size();
    if ((id & groupMask) != 0)
        return 0;
    // value() gives an empty group for a row out of range, and so a count of 0.
    return groupsOf(int(id >> groupBits) - 1).value(parent.row()).changes.size();
}

int HistoryModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const quintptr id = index.internalId();
    if (id == 0) {
        const HistoryEntry &entry = m_history.entries.at(m_shown.at(index.row()));
        if (role == Qt::ToolTipRole)
            return index.column() == 1 ? commandToolTip(entry.commandLine) : QVariant();
        // value() gives an empty text for a column past the list.
        return entryTexts(entry).value(index.column());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const int runRow = int(id >> groupBits) - 1;
    const QVector<Group> &groups = groupsOf(runRow);
    if ((id & groupMask) == 0) {
        const Group &group = groups.at(index.row());
        return index.column() == 0 ? tr("%1 (%2)").arg(groupText(group.action)).arg(group.changes.size()) : QVariant();
    }
    const Group &group = groups.at(int(id & groupMask) - 1);
    // Two steps of indexes: the group holds positions in the run's changes, and the run is found
    // through m_shown.
    const PackageChange &change = m_history.entries.at(m_shown.at(runRow)).changes.at(group.changes.at(index.row()));
    switch (index.column()) {
    case 0:
        return change.arch.isEmpty()
                   ? DisplayText::line(change.name)
                   : DisplayText::line(change.name) + QLatin1Char(':') + DisplayText::line(change.arch);
    case 1:
        return versionsText(change);
    default:
        return change.automatic ? tr("came along (automatic)") : QString();
    }
}
