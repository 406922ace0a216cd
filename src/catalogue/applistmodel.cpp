// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/applistmodel.h"

#include "display/displaytext.h"

// Builds each row's text and icon on demand from the application list and from upgrades, install
// reasons and mark texts, which are looked up by package name. A new list resets the model; the
// other setters keep the rows and announce new display texts for the whole range. Icons come from
// a cache that the model owns as its child, and a file decoded later has the decorations announced
// again.
AppListModel::AppListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_icons(new AppIconCache(QIcon(), this))
{
    // Which rows name the file is not worth finding: the view draws only what it shows.
    connect(m_icons, &AppIconCache::iconLoaded, this, [this] {
        // A file may finish loading after the list was emptied, when there is no first or last row
        // to name.
        if (!m_apps.isEmpty())
            Q_EMIT dataChanged(index(0), index(m_apps.size() - 1), {Qt::DecorationRole});
    });
}

int AppListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a valid parent must give 0, or a view could take the list for a tree.
    return parent.isValid() ? 0 : m_apps.size();
}

QVariant AppListModel::data(const QModelIndex &index, int role) const
{
    // Keeps at() below within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const AM::AppInfo &info = m_apps.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        // Cut and on one line: laying out a name of megabytes at each paint keeps the GUI
        // thread busy.
        const QString &name = info.desktopInfo.name.isEmpty() ? info.pkgName : info.desktopInfo.name;
        const QString shown = DisplayText::line(name);
        QString text = shown;
        const auto upgrade = m_upgrades.constFind(info.pkgName);
        // The first case that fits wins: a held package with an upgrade shows both versions and
        // the held note, not "(held)".
        if (upgrade != m_upgrades.constEnd()) {
            // One arg() call fills all three places at once, so a "%2" inside a name is not taken
            // for a place.
            text = tr("%1   %2 → %3")
                       .arg(shown, DisplayText::line(upgrade->installedVersion),
                            DisplayText::line(upgrade->candidateVersion));
            if (upgrade->security)
                text += tr(" · security update");
            if (upgrade->held)
                text += tr(" · held, not upgraded");
        } else if (m_reasons.isHeld(info.pkgName)) {
            text = tr("%1 (held)").arg(shown);
        } else if (m_leftoverMarks && m_reasons.isAutoRemovable(info.pkgName)) {
            text = tr("%1 (not needed)").arg(shown);
        } else if (m_leftoverMarks && !m_reasons.isInstalled(info.pkgName)
                   && m_reasons.hasConfigFilesLeft(info.pkgName)) {
            text = tr("%1 (configuration left)").arg(shown);
        }
        const auto mark = m_markTexts.constFind(info.pkgName);
        // Added last, to whatever text the cases above made.
        if (mark != m_markTexts.constEnd())
            text = tr("%1 — %2").arg(text, *mark);
        return text;
    }
    case Qt::DecorationRole:
        return icon(info);
    default:
        return QVariant();
    }
}

AppRows AppListModel::setApps(AppRows apps, quint64 serial)
{
    beginResetModel();
    // After the swap apps holds the former list, which goes back to the caller instead of being
    // freed here.
    std::swap(m_apps, apps);
    m_serial = serial;
    endResetModel();
    return apps;
}

void AppListModel::setInstallReasons(const InstallReasons &reasons, bool leftoverMarks)
{
    m_reasons = reasons;
    m_leftoverMarks = leftoverMarks;
    if (!m_apps.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_apps.size() - 1, 0), {Qt::DisplayRole});
}

void AppListModel::setMarkTexts(const QHash<QString, QString> &texts)
{
    // Equal texts end here, without a redraw.
    if (texts == m_markTexts)
        return;
    m_markTexts = texts;
    if (!m_apps.isEmpty())
        Q_EMIT dataChanged(index(0), index(m_apps.size() - 1), {Qt::DisplayRole});
}

QIcon AppListModel::icon(const AM::AppInfo &info) const
{
    // The cache may start loading a file here; the fallback stands in until iconLoaded.
    return m_icons->icon(info.desktopInfo.iconName);
}

void AppListModel::setUpgrades(QHash<QString, UpgradeCandidate> upgrades)
{
    // With no upgrades before or after, no text changes.
    if (upgrades.isEmpty() && m_upgrades.isEmpty())
        return;
    m_upgrades.swap(upgrades);
    if (!m_apps.isEmpty())
        Q_EMIT dataChanged(index(0), index(m_apps.size() - 1), {Qt::DisplayRole});
}
