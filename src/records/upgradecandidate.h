// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVector>

// An installed package whose candidate, as APT's policy picks it (pins, the default release,
// phased updates), is newer than the installed version.
struct UpgradeCandidate
{
    QString name;    // the package, as the catalogue keys it
    QString aptName; // as APT names it: "name", or "name:arch" for a foreign architecture
    QString installedVersion;
    QString candidateVersion;
    QString archive;               // the candidate's suite ("bookworm-security"); empty when unknown
    qint64 downloadSize = 0;       // bytes of the candidate's package file
    qint64 installedSizeDelta = 0; // bytes the candidate takes more (negative: less) than the installed version
    bool security = false;         // the candidate comes from a security archive
    bool held = false;             // apt-mark hold: not offered, APT keeps it back
    bool phased = false;           // a newer version is published, phased away from this machine for now

    // The change that takes exactly this candidate, for an install-verb task.
    QString entry() const { return aptName + QLatin1Char('=') + candidateVersion; }
    bool operator==(const UpgradeCandidate &other) const
    {
        return aptName == other.aptName && installedVersion == other.installedVersion
               && candidateVersion == other.candidateVersion && held == other.held && security == other.security;
    }
};

// Sorted by APT's name.
using UpgradeList = QVector<UpgradeCandidate>;

Q_DECLARE_METATYPE(UpgradeCandidate)
Q_DECLARE_METATYPE(UpgradeList)
