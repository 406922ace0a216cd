// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// A question a package's maintainer script puts to the user through debconf.
struct DebconfQuestion
{
    QString name;                // zz-ask/enable
    QString type;                // boolean, select, multiselect, string, password, note, text, error
    QString title;               // the front end's title while it was asked, if any
    QString description;         // the short text, one line
    QString extendedDescription; // the long text, lines separated by '\n'
    QStringList choices;         // select and multiselect
    QString value;               // what debconf holds, its default until answered: "true", a choice, "a, b"
};

Q_DECLARE_METATYPE(DebconfQuestion)
