// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// What the program remembers between runs, in ~/.config/zelk/zelk-app-manager.conf: the
// window's place and size, the splitter, the theme picked in the menu, the category shown.
// Nothing of the system is kept here; each run reads the package database anew.
// The file is used only when it is safe to (SettingsFileCheck); otherwise the values are kept
// for this run only, and the log says why once.
class UserSettings
{
public:
    UserSettings();
    ~UserSettings();
    UserSettings(const UserSettings &) = delete;
    UserSettings &operator=(const UserSettings &) = delete;

    // Where the values are kept, whether or not the file is used.
    static QString filePath();

    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray &geometry);
    // As QSplitter::saveState() gives it.
    void setSplitterState(const QByteArray &state);
    // The pane sizes of the kept state when it is one of a side-by-side split of `count`
    // panes, each of them shown; empty otherwise, for a kept state is not trusted further
    // (its orientation and collapsibility would stick).
    QList<int> splitterSizes(int count) const;
    // DTK's palette type: 0 follows the desktop, 1 light, 2 dark.
    int theme() const;
    void setTheme(int theme);
    // "all", "installed", "gui" or "recent"; empty when none was kept.
    QString category() const;
    void setCategory(const QString &category);

private:
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

    // Null when the file may not be used.
    std::unique_ptr<QSettings> m_settings;
};
