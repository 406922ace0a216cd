// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Package files that a test builds for itself with dpkg-deb.
class TestDebs
{
public:
    // Builds folder/<fileName> from a tree with this control file and one documentation file
    // of the package; options go to dpkg-deb before -b ("-Zgzip", "--nocheck"). The file's
    // path, or a fatal failure.
    static QString build(const QString &folder, const QString &fileName, const QByteArray &control,
                         const QStringList &options = {});
    // "Package: name\nVersion: version\nArchitecture: arch\n...": a whole control file.
    static QByteArray control(const QString &name, const QString &version, const QString &arch = QStringLiteral("all"),
                              const QByteArray &moreFields = QByteArray());
};
