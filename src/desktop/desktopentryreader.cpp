// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/desktopentryreader.h"

#include <DDesktopEntry>

#include "desktop/execcommand.h"
#include "io/regularfile.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

DCORE_USE_NAMESPACE

namespace {

const QString group = QStringLiteral("Desktop Entry");
const QString thisDesktop = QStringLiteral("Deepin");
// Far beyond any real desktop entry, translations of every key included.
constexpr qint64 kMaxEntrySize = Q_INT64_C(4) * 1024 * 1024;

} // namespace

DesktopEntryReader::DesktopEntryReader(const QString &localeName, const QString &fileRoot)
    : m_localeName(localeName)
    , m_language(localeName.section(QLatin1Char('_'), 0, 0))
    , m_fileRoot(fileRoot)
{
}

bool DesktopEntryReader::isShown(const DDesktopEntry &entry)
{
    if (QVariant(entry.stringValue(QStringLiteral("NoDisplay"), group)).toBool())
        return false;
    // A list of desktops; an entry meant for others is hidden, one for no desktop in particular is not.
    QStringList onlyShowIn = entry.stringListValue(QStringLiteral("OnlyShowIn"), group);
    onlyShowIn.removeAll(QString());
    return onlyShowIn.isEmpty() || onlyShowIn.contains(thisDesktop);
}

bool DesktopEntryReader::open(const QString &hostPath, QFile &opened)
{
    // Read through the descriptor of a file checked to be regular and of a desktop entry's
    // size: a FIFO or a device in its place would never end.
    QString error;
    if (RegularFile::open(opened, hostPath, error) && opened.size() <= kMaxEntrySize)
        return true;
    if (error.isEmpty())
        error = QStringLiteral("larger than %1 bytes").arg(kMaxEntrySize);
    qDebug() << LogSignature::getAppDesktopInfo << "open" << hostPath << "failed!" << error;
    return false;
}

bool DesktopEntryReader::isShown(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString hostPath = m_fileRoot + path;
    // Nothing there reads as an entry without values, which is shown.
    if (!QFileInfo::exists(hostPath))
        return true;
    QFile opened;
    return open(hostPath, opened) && isShown(DDesktopEntry(RegularFile::descriptorPath(opened)));
}

AM::DesktopInfo DesktopEntryReader::read(const QString &path) const
{
    AM::DesktopInfo info;
    if (path.isEmpty())
        return info;

    const QString hostPath = m_fileRoot + path;
    const QFileInfo file(hostPath);
    QString resolved = path;
    if (file.isSymLink()) {
        resolved = file.symLinkTarget();
        if (!m_fileRoot.isEmpty() && resolved.startsWith(m_fileRoot + QLatin1Char('/')))
            resolved = resolved.mid(m_fileRoot.size());
    }

    if (!file.exists()) {
        // Nothing there: the entry counts as shown, without values.
        info.desktopPath = resolved;
        return info;
    }
    QFile opened;
    if (!open(hostPath, opened))
        return info;
    const DDesktopEntry entry(RegularFile::descriptorPath(opened));
    if (!isShown(entry))
        return info;

    info.desktopPath = resolved;

    auto firstValue = [&](const QString &localisedKey) {
        for (const QString &key :
             {localisedKey.arg(m_localeName), localisedKey.arg(m_language), QStringLiteral("Name")}) {
            QString value = entry.stringValue(key, group);
            if (!value.isEmpty())
                return value;
        }
        return QString();
    };
    const QString nameKey = QStringLiteral("Name[%1]");
    if (entry.stringValue(QStringLiteral("X-Deepin-Vendor"), group) == QLatin1String("deepin")) {
        info.name = firstValue(QStringLiteral("GenericName[%1]"));
        // "深度计算器" is searched for as well as "计算器".
        info.otherName = firstValue(nameKey);
        if (info.otherName == info.name)
            info.otherName.clear();
    } else {
        info.name = firstValue(nameKey);
    }
    // Users type the English name as often as the localised one: every name the entry has,
    // and its keywords in both languages, are kept for the search.
    QStringList names;
    for (const QString &key : {QStringLiteral("Name"), QStringLiteral("GenericName[%1]").arg(m_localeName),
                               QStringLiteral("GenericName[%1]").arg(m_language), QStringLiteral("GenericName")}) {
        const QString value = entry.stringValue(key, group).simplified();
        if (!value.isEmpty() && value != info.name && value != info.otherName && !names.contains(value))
            names << value;
    }
    QStringList keywords;
    for (const QString &key : {QStringLiteral("Keywords[%1]").arg(m_localeName),
                               QStringLiteral("Keywords[%1]").arg(m_language), QStringLiteral("Keywords")}) {
        for (const QString &keyword : entry.stringListValue(key, group)) {
            const QString value = keyword.simplified();
            if (!value.isEmpty() && !keywords.contains(value))
                keywords << value;
        }
    }
    if (!names.isEmpty())
        info.searchNames = names.join(QLatin1Char('\n'));
    if (!keywords.isEmpty())
        info.keywords = keywords.join(QLatin1Char('\n'));

    info.exec = entry.stringValue(QStringLiteral("Exec"), group);
    info.execPath = ExecCommand::arguments(info.exec).value(0);
    info.iconName = entry.stringValue(QStringLiteral("Icon"), group);
    info.terminal = entry.stringValue(QStringLiteral("Terminal"), group).trimmed() == QLatin1String("true");
    return info;
}
