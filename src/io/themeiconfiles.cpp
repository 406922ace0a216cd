// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/themeiconfiles.h"

#include "io/regularfile.h"

#include <QFileInfo>
#include <QSet>

#include <memory>

#include <sys/stat.h>

namespace {

// index.theme files are a few kilobytes; a larger one is not a theme's.
constexpr qint64 kMaxIndexBytes = qint64(1024) * 1024;
// Inheritance deeper than this is a loop or a mistake.
constexpr int kMaxThemes = 16;

// Something exists at path that is not a regular file (a link is followed).
bool blocksOpen(const QString &path)
{
    struct stat st = {};
    // stat() looks without opening, so a FIFO cannot hold it up. A path that is missing or cannot
    // be examined counts as not blocking.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The values of key in the [Icon Theme] group of an index.theme, split at commas.
QStringList indexValues(const QByteArray &index, const char *key)
{
    bool inGroup = false;
    // With the equals sign included, a longer key that merely begins with the same word does not
    // match.
    const QByteArray wanted = QByteArray(key) + '=';
    for (const QByteArray &rawLine : index.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Icon Theme]";
            continue;
        }
        if (inGroup && line.startsWith(wanted)) {
            QStringList values;
            for (const QByteArray &value : line.mid(wanted.size()).split(',')) {
                const QString text = QString::fromUtf8(value.trimmed());
                // An entry with two dots in a row is dropped, so a listed folder cannot climb out
                // of the theme's own.
                if (!text.isEmpty() && !text.contains(QLatin1String("..")))
                    values << text;
            }
            // The first matching line decides; later ones are not read.
            return values;
        }
    }
    return {};
}

} // namespace

ThemeIconFiles::ThemeIconFiles(const QString &theme, const QStringList &searchPaths, const QStringList &fallbackPaths)
{
    QStringList themes{theme};
    QSet<QString> seen;
    // The list grows while it is walked, as each theme appends its parents. The limit counts list
    // positions, so skipped names use it up too.
    for (int i = 0; i < themes.size() && i < kMaxThemes; ++i) {
        const QString name = themes.at(i);
        // A theme name is a single folder name. Names already seen are skipped, which ends a loop
        // such as A inheriting B and B inheriting A.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || seen.contains(name))
            continue;
        seen.insert(name);
        QStringList inherits;
        for (const QString &base : searchPaths) {
            const QString folder = base + QLatin1Char('/') + name;
            const QString indexPath = folder + QStringLiteral("/index.theme");
            if (blocksOpen(indexPath)) {
                // One blocking index makes safe() refuse every name, since a lookup of any icon
                // could open it.
                m_indexesSafe = false;
                continue;
            }
            QByteArray index;
            QString error;
            if (!QFileInfo::exists(indexPath) || !RegularFile::read(indexPath, kMaxIndexBytes, index, error))
                continue;
            for (const QString &sub : indexValues(index, "Directories") + indexValues(index, "ScaledDirectories"))
                m_folders << folder + QLatin1Char('/') + sub;
            // Folders are gathered from each search path that has a readable index, but the
            // parents come from the first index that names some.
            if (inherits.isEmpty())
                inherits = indexValues(index, "Inherits");
        }
        themes << inherits;
        // Queued once, behind the first theme's parents: if A inherits B, the order is A, B,
        // hicolor, then what B inherits.
        if (i == 0)
            themes << QStringLiteral("hicolor");
    }
    for (const QString &path : fallbackPaths)
        m_folders << path;
    m_folders.removeDuplicates();
}

bool ThemeIconFiles::safeInTheme(const QString &name, const QString &theme, const QStringList &searchPaths,
                                 const QStringList &fallbackPaths)
{
    static QStringList keptKey;
    static std::unique_ptr<ThemeIconFiles> kept;
    // The newline entry marks where the search paths end; otherwise moving a path from one list to
    // the other would give the same key.
    const QStringList key = QStringList{theme} + searchPaths + QStringList{QStringLiteral("\n")} + fallbackPaths;
    // Only one theme's object is kept, and its remembered answers last until the key changes.
    if (!kept || key != keptKey) {
        kept = std::make_unique<ThemeIconFiles>(theme, searchPaths, fallbackPaths);
        keptKey = key;
    }
    return kept->safe(name);
}

bool ThemeIconFiles::safe(const QString &name)
{
    if (!m_indexesSafe)
        return false;
    const auto known = m_names.constFind(name);
    if (known != m_names.constEnd())
        return *known;
    bool safe = true;
    // Tries each folder with each suffix and stops at the first blocking file; files that do not
    // exist pass.
    for (const QString &folder : qAsConst(m_folders)) {
        for (const char *suffix : {".png", ".svg", ".svgz", ".xpm"}) {
            if (blocksOpen(folder + QLatin1Char('/') + name + QLatin1String(suffix))) {
                safe = false;
                break;
            }
        }
        if (!safe)
            break;
    }
    m_names.insert(name, safe);
    return safe;
}
