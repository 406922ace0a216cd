// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// What the program remembers between runs, in ~/.config/zelk/zelk-app-manager.conf: the
// window's place and size, the splitter, the theme picked in the menu, the category shown.
// Nothing of the system is kept here; each run reads the package database anew.
class UserSettings
{
public:
    UserSettings();

    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray &geometry);
    QByteArray splitterState() const;
    void setSplitterState(const QByteArray &state);
    // DTK's palette type: 0 follows the desktop, 1 light, 2 dark.
    int theme() const;
    void setTheme(int theme);
    // "all", "installed" or "gui"; empty when none was kept.
    QString category() const;
    void setCategory(const QString &category);

private:
    QSettings m_settings;
};
