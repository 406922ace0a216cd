// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

// Repository URLs named by an APT source file, one-line ("deb URL suite ...") and
// deb822 ("URIs: URL") alike: on each line not commented out with "#" in the first
// column, the first blank-separated word that starts with "http".
class SourceListReader
{
public:
    static QStringList parse(const QByteArray &data);
};
