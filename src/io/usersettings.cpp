// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/usersettings.h"

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString themeKey = QStringLiteral("window/theme");
const QString categoryKey = QStringLiteral("list/category");

} // namespace

// Named here rather than taken from the application object, so that the file is the same
// whichever program (or test) asks.
UserSettings::UserSettings()
    : m_settings(QStringLiteral("zelk"), QStringLiteral("zelk-app-manager"))
{
}

QByteArray UserSettings::windowGeometry() const
{
    return m_settings.value(geometryKey).toByteArray();
}

void UserSettings::setWindowGeometry(const QByteArray &geometry)
{
    m_settings.setValue(geometryKey, geometry);
}

QByteArray UserSettings::splitterState() const
{
    return m_settings.value(splitterKey).toByteArray();
}

void UserSettings::setSplitterState(const QByteArray &state)
{
    m_settings.setValue(splitterKey, state);
}

int UserSettings::theme() const
{
    const int theme = m_settings.value(themeKey, 0).toInt();
    return theme >= 0 && theme <= 2 ? theme : 0;
}

void UserSettings::setTheme(int theme)
{
    m_settings.setValue(themeKey, theme);
}

QString UserSettings::category() const
{
    return m_settings.value(categoryKey).toString();
}

void UserSettings::setCategory(const QString &category)
{
    m_settings.setValue(categoryKey, category);
}
