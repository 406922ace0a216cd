// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

class QWidget;

// Opens a folder in the desktop's file manager; where none answers (no file manager, no
// xdg-open), says so over parent instead of doing nothing visible.
class FolderOpener
{
    Q_DECLARE_TR_FUNCTIONS(FolderOpener)

public:
    static void open(const QString &path, QWidget *parent);
};
