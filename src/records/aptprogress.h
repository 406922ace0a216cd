// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// One step of a running apt-get as it reports it on its status stream: the file it fetches,
// the package dpkg works on, or a package that failed, with the run's overall percent.
struct AptProgress
{
    enum class Phase {
        Download, // fetching lists or package files; nothing is changed yet
        Install,  // dpkg runs: the system changes from here on
        Error,    // dpkg failed on package: text is its message
        Conffile, // dpkg asks about a changed configuration file (package names the file)
    };
    Phase phase = Phase::Download;
    QString package; // empty while downloading, or for dpkg's own steps
    double percent = 0;
    QString text; // APT's words: "Retrieving file 2 of 5", "Unpacking zz-app (amd64)"

    bool operator==(const AptProgress &other) const
    {
        return phase == other.phase && package == other.package && qFuzzyCompare(percent + 1, other.percent + 1)
               && text == other.text;
    }
    bool operator!=(const AptProgress &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AptProgress)
