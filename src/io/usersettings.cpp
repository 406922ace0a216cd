// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/usersettings.h"

#include "io/settingsfilecheck.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantHash>

#include <unistd.h>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString themeKey = QStringLiteral("window/theme");
const QString categoryKey = QStringLiteral("list/category");

// QSplitter's mark at the head of its state.
constexpr qint32 splitterMagic = 0xff;
// Wider than any screen; QSplitter adds the sizes up in an int.
constexpr int widestPane = 1 << 16;

// The values of a run whose file may not be used (the GUI thread's alone, as every user of
// the settings is).
QVariantHash &valuesOfThisRun()
{
    static QVariantHash values;
    return values;
}

void sayOnce(const QString &problem)
{
    static QString said;
    if (problem == said)
        return;
    said = problem;
    qWarning().noquote()
        << QCoreApplication::translate("UserSettings", "Settings are kept for this run only: %1").arg(problem);
}

} // namespace

QString UserSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zelk/zelk-app-manager.conf");
}

// The file is named here rather than taken from the application object, so that it is the
// same whichever program (or test) asks.
UserSettings::UserSettings()
{
    const QString path = filePath();
    const QString problem = SettingsFileCheck::problem(
        path, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), geteuid());
    if (problem.isEmpty())
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    else
        sayOnce(problem);
}

UserSettings::~UserSettings() = default;

QVariant UserSettings::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : valuesOfThisRun().value(key);
}

void UserSettings::setValue(const QString &key, const QVariant &value)
{
    if (m_settings)
        m_settings->setValue(key, value);
    else
        valuesOfThisRun().insert(key, value);
}

QByteArray UserSettings::windowGeometry() const
{
    return value(geometryKey).toByteArray();
}

void UserSettings::setWindowGeometry(const QByteArray &geometry)
{
    setValue(geometryKey, geometry);
}

void UserSettings::setSplitterState(const QByteArray &state)
{
    setValue(splitterKey, state);
}

QList<int> UserSettings::splitterSizes(int count) const
{
    const QByteArray state = value(splitterKey).toByteArray();
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 magic = 0;
    qint32 version = 0;
    QList<int> sizes;
    bool collapsible = false;
    qint32 handleWidth = 0;
    bool opaqueResize = false;
    qint32 orientation = 0;
    stream >> magic >> version >> sizes >> collapsible >> handleWidth >> opaqueResize >> orientation;
    if (stream.status() != QDataStream::Ok || magic != splitterMagic || orientation != Qt::Horizontal
        || sizes.size() != count)
        return {};
    for (const int size : qAsConst(sizes)) {
        if (size <= 0 || size > widestPane)
            return {};
    }
    return sizes;
}

int UserSettings::theme() const
{
    bool isNumber = false;
    const int theme = value(themeKey).toInt(&isNumber);
    return isNumber && theme >= 0 && theme <= 2 ? theme : 0;
}

void UserSettings::setTheme(int theme)
{
    setValue(themeKey, theme);
}

QString UserSettings::category() const
{
    return value(categoryKey).toString();
}

void UserSettings::setCategory(const QString &category)
{
    setValue(categoryKey, category);
}
