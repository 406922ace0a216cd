// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/appinfo.h"

#include <QString>

class QFile;

namespace Dtk {
namespace Core {
class DDesktopEntry;
}
} // namespace Dtk

// Reads a desktop entry into the display name, the command and the icon that the
// application list shows. The display name follows the given locale name (zh_CN, C, ...).
class DesktopEntryReader
{
public:
    // fileRoot is put before every path when the file is opened; "" on the real system.
    explicit DesktopEntryReader(const QString &localeName, const QString &fileRoot = QString());

    // All fields empty for an empty path or an entry hidden from this desktop. An entry
    // that cannot be read counts as shown: only desktopPath is set then.
    AM::DesktopInfo read(const QString &path) const;
    // Whether read() would give the entry's values: not hidden by NoDisplay or OnlyShowIn.
    bool isShown(const QString &path) const;

private:
    static bool isShown(const Dtk::Core::DDesktopEntry &entry);
    // Opens a desktop entry when it is a regular file of an entry's size; logs why not.
    static bool open(const QString &hostPath, QFile &opened);

    QString m_localeName;
    QString m_language;
    QString m_fileRoot;
};
