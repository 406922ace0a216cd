// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/debianversion.h"

#include "records/appinfo.h"

#include <apt-pkg/debversion.h>

#include <algorithm>
#include <cstring>

namespace {

// Checks the syntax of Debian version strings and orders them with APT's own comparison. isValid()
// cuts a string into epoch, upstream part and revision and tests each against ASCII ranges, so
// letters and digits of other scripts fail. compare() does not call it and takes its text
// unchecked, and newestFirst() sorts by compare().
bool isAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool consistsOf(const QStringRef &text, const char *extra)
{
    for (const QChar c : text) {
        if (!isAlnum(c) && !(c.unicode() < 128 && std::strchr(extra, char(c.unicode()))))
            return false;
    }
    return true;
}

} // namespace

bool DebianVersion::isValid(const QString &version)
{
    // Far longer than any real version; a bound for what a command line carries.
    if (version.isEmpty() || version.size() > 256)
        return false;
    QStringRef rest(&version);
    const int colon = version.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // At most nine digits, so the largest epoch that passes is 999999999, below INT_MAX
        // without parsing the number. A second colon stays in the rest and is refused there.
        const QStringRef epoch = version.leftRef(colon);
        // dpkg takes epochs up to INT_MAX.
        if (epoch.isEmpty() || epoch.size() > 9 || !std::all_of(epoch.begin(), epoch.end(), isDigit))
            return false;
        rest = version.midRef(colon + 1);
    }
    // The last hyphen starts the revision: "1:2.0-rc1-3" gives epoch "1", upstream "2.0-rc1" and
    // revision "3".
    const int hyphen = rest.lastIndexOf(QLatin1Char('-'));
    const QStringRef upstream = hyphen >= 0 ? rest.left(hyphen) : rest;
    if (upstream.isEmpty() || !isDigit(upstream.at(0)) || !consistsOf(upstream, hyphen >= 0 ? ".+~-" : ".+~"))
        return false;
    if (hyphen < 0)
        return true;
    const QStringRef revision = rest.mid(hyphen + 1);
    // A trailing hyphen, as in "1.0-", leaves an empty revision and is refused.
    return !revision.isEmpty() && consistsOf(revision, ".+~");
}

int DebianVersion::compare(const QString &a, const QString &b)
{
    // Both byte arrays are named because DoCmpVersion reads through pointers into them.
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    return debVS.DoCmpVersion(left.constData(), left.constData() + left.size(), right.constData(),
                              right.constData() + right.size());
}

QList<AM::PkgInfo> DebianVersion::newestFirst(QList<AM::PkgInfo> versions)
{
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AM::PkgInfo &a, const AM::PkgInfo &b) { return compare(a.version, b.version) > 0; });
    return versions;
}
