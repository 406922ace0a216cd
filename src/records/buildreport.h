// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What became of one package build, as the user is told: the file written, or why there
// is none.
struct BuildReport
{
    enum Outcome {
        Built,
        Refused,    // not started: no such installed package, not fully installed, no folder
        Unreadable, // some listed files may be read by the administrator only
        Failed,     // a step of the build failed
    };
    // The steps that progress reports name.
    enum Step {
        Preparing,  // reading what dpkg keeps for the package
        Staging,    // copying the installed files: done of total
        Packing,    // dpkg-deb compresses the package file
        Privileged, // the build runs with administrator rights
    };

    Outcome outcome = Failed;
    QString outputFile;          // Built: the package file
    QString reason;              // otherwise: why, the first error of the step that failed
    QStringList unreadableFiles; // Unreadable: the listed paths that could not be read
    QStringList missingFiles;    // Failed: listed paths that are gone

    bool built() const { return outcome == Built; }
};

Q_DECLARE_METATYPE(BuildReport)
