// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/appiconcache.h"
#include "catalogue/installreasons.h"
#include "records/approws.h"
#include "records/upgradecandidate.h"

#include <QHash>

#include <QAbstractListModel>

// The application list of the window, on the GUI thread: row i shows element i of the
// applications it is given, a list that shares its records with the worker's. Texts and icons
// are made when a row is drawn; icons are looked up once each, and the rows are drawn again
// when an icon file has been decoded.
class AppListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(AppListModel)

public:
    explicit AppListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display name (else the package name), cut for display; the application's icon.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Shows apps, the list view mode the worker stored as serial; returns the list shown
    // before, for the caller to let go of where it does not stall the window.
    AppRows setApps(AppRows apps, quint64 serial);
    const AppRows &apps() const { return m_apps; }
    // Of the list view mode shown; 0 before the first.
    quint64 serial() const { return m_serial; }

    // Rows of these packages show their installed and candidate versions, the security
    // updates and the held ones marked; none for an empty map.
    void setUpgrades(QHash<QString, UpgradeCandidate> upgrades);
    const QHash<QString, UpgradeCandidate> &upgrades() const { return m_upgrades; }
    // Marks the rows of held packages; with leftoverMarks also what nothing needs any more
    // and what is left of a removed package.
    void setInstallReasons(const InstallReasons &reasons, bool leftoverMarks);
    // What is marked on packages, by name: shown after the row's name ("Vim — marked to
    // remove"), so that a screen reader reads it too.
    void setMarkTexts(const QHash<QString, QString> &texts);

    // The icon of an application as its row shows it.
    QIcon icon(const AM::AppInfo &info) const;
    AppIconCache &icons() const { return *m_icons; }

private:
    AppRows m_apps;
    quint64 m_serial = 0;
    QHash<QString, UpgradeCandidate> m_upgrades;
    InstallReasons m_reasons;
    bool m_leftoverMarks = false;
    QHash<QString, QString> m_markTexts;
    // Filled as rows are drawn.
    AppIconCache *m_icons;
};
