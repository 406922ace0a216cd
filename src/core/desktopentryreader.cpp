// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopentryreader.h"

#include <DDesktopEntry>

#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

DCORE_USE_NAMESPACE

namespace {

const QString group = QStringLiteral("Desktop Entry");
const QString thisDesktop = QStringLiteral("Deepin");
// Far beyond any real desktop entry, translations of every key included.
constexpr qint64 kMaxEntrySize = 4 * 1024 * 1024;

} // namespace

DesktopEntryReader::DesktopEntryReader(const QString &localeName, const QString &fileRoot)
    : m_localeName(localeName)
    , m_language(localeName.section(QLatin1Char('_'), 0, 0))
    , m_fileRoot(fileRoot)
{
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

    // Read through the descriptor of a file checked to be regular and of a desktop entry's
    // size: a FIFO or a device in its place would never end.
    QFile opened;
    QString error;
    if (!file.exists()) {
        // Nothing there: the entry counts as shown, without values.
        info.desktopPath = resolved;
        return info;
    }
    if (!RegularFile::open(opened, hostPath, error) || opened.size() > kMaxEntrySize) {
        if (error.isEmpty())
            error = QStringLiteral("larger than %1 bytes").arg(kMaxEntrySize);
        qDebug() << "AM::DesktopInfo AppManagerJob::getAppDesktopInfo(const QString&)"
                 << "open" << hostPath << "failed!" << error;
        return info;
    }
    const DDesktopEntry entry(RegularFile::descriptorPath(opened));
    if (QVariant(entry.stringValue(QStringLiteral("NoDisplay"), group)).toBool())
        return info;
    // A list of desktops; an entry meant for others is hidden, one for no desktop in particular is not.
    QStringList onlyShowIn = entry.stringListValue(QStringLiteral("OnlyShowIn"), group);
    onlyShowIn.removeAll(QString());
    if (!onlyShowIn.isEmpty() && !onlyShowIn.contains(thisDesktop))
        return info;

    info.desktopPath = resolved;

    const bool deepinVendor = entry.stringValue(QStringLiteral("X-Deepin-Vendor"), group) == QLatin1String("deepin");
    const QString localisedKey = deepinVendor ? QStringLiteral("GenericName[%1]") : QStringLiteral("Name[%1]");
    for (const QString &key : {localisedKey.arg(m_localeName), localisedKey.arg(m_language), QStringLiteral("Name")}) {
        info.name = entry.stringValue(key, group);
        if (!info.name.isEmpty())
            break;
    }

    info.exec = entry.stringValue(QStringLiteral("Exec"), group);
    info.execPath = info.exec.section(QLatin1Char(' '), 0, 0);
    info.iconName = entry.stringValue(QStringLiteral("Icon"), group);
    return info;
}
