// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptlistname.h"

#include "io/decompressingdevice.h"

#include <QHash>

#include <cstring>

namespace {

// The characters that APT quotes in a file name, besides blanks, controls and non-ASCII.
bool needsQuoting(uchar c)
{
    static const char quoted[] = "\\|{}[]<>\"^~_=!@#$%&*";
    // strchr also finds the terminating null of the set, but a zero byte is already caught by the
    // first test.
    return c <= 0x20 || c >= 0x7f || std::strchr(quoted, c) != nullptr;
}

} // namespace

QString AptListName::fileNameForm(const QString &uri)
{
    QString rest = uri;
    // The scheme: "http", "https", "mirror+https", "file", "cdrom"...
    const int colon = rest.indexOf(QLatin1Char(':'));
    // A colon counts as the scheme's end only when no slash stands before it, so "/a:b" keeps its
    // whole path.
    if (colon > 0 && !rest.leftRef(colon).contains(QLatin1Char('/')))
        rest = rest.mid(colon + 1);
    QString site;
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const int slash = rest.indexOf(QLatin1Char('/'));
        site = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash);
        // The user part (and its password) never reach a file name.
        site = site.mid(site.lastIndexOf(QLatin1Char('@')) + 1);
        // An IPv6 address loses its brackets: "[::1]:80" -> "::1:80".
        if (site.startsWith(QLatin1Char('['))) {
            const int close = site.indexOf(QLatin1Char(']'));
            if (close > 0)
                site = site.mid(1, close - 1) + site.mid(close + 1);
        }
    }
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // An address without "//" may have a path with no leading slash: "cdrom:disc" gives "_disc".
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));

    // Quoting goes by UTF-8 byte, not by character: "é" becomes "%c3%a9".
    const QByteArray bytes = (site + rest).toUtf8();
    QString form;
    form.reserve(bytes.size() + 8);
    for (const char byte : bytes) {
        const uchar c = uchar(byte);
        // The slash is handled before the quoting, so a real underscore stays distinct from a
        // separator: "a_b/c" gives "a%5fb_c".
        if (c == '/')
            form += QLatin1Char('_');
        else if (needsQuoting(c))
            form += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            form += QLatin1Char(byte);
    }
    return form;
}

QString AptListName::stem(const QString &path)
{
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (const QString &suffix : DecompressingDevice::compressedSuffixes()) {
        if (name.endsWith(suffix)) {
            name.chop(suffix.size());
            break;
        }
    }
    return name;
}

AptListName::Selection AptListName::select(const QStringList &names)
{
    const QStringList suffixes = DecompressingDevice::compressedSuffixes();
    // Lower is better: the plain file, then the suffixes in their order.
    const auto rank = [&suffixes](const QString &name, const QString &stem) {
        // A plain name ranks -1, below every suffix index, but indexOf() gives -1 for an unknown
        // ending too; the loop below rules that out before it compares.
        return name.size() == stem.size() ? -1 : suffixes.indexOf(name.mid(stem.size()));
    };
    // The hash has no order of its own, so the stems are kept apart in the order they were first
    // seen.
    QStringList stems;
    QHash<QString, QString> chosen;
    for (const QString &name : names) {
        const QString base = stem(name);
        const bool packages = base.endsWith(QLatin1String("_Packages"));
        if (!packages && !base.contains(QLatin1String("_i18n_Translation-")))
            continue;
        // A name with a folder is longer than its stem without ending in a known suffix there, as
        // "partial/x_Packages" is, and is skipped.
        if (name.size() != base.size() && rank(name, base) < 0)
            continue;
        const auto it = chosen.find(base);
        if (it == chosen.end()) {
            stems.append(base);
            chosen.insert(base, name);
        } else if (rank(name, base) < rank(it.value(), base)) {
            // Only the chosen copy changes; the list keeps the place of its first copy.
            it.value() = name;
        }
    }
    Selection selection;
    for (const QString &base : qAsConst(stems)) {
        if (base.endsWith(QLatin1String("_Packages")))
            selection.packageLists.append(chosen.value(base));
        else
            selection.translations.append(chosen.value(base));
    }
    return selection;
}

int AptListName::sourceOf(const QString &listPath, const QStringList &sourceUris)
{
    const QString name = stem(listPath);
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < sourceUris.size(); ++i) {
        const QString form = fileNameForm(sourceUris.at(i));
        // The name must be longer than the form, which keeps at() in range. The underscore after
        // it stops "h_debian" from claiming "h_debian-security_dists". Asking for a strictly
        // longer form lets the first of equal ones win.
        if (form.size() > bestLength && name.size() > form.size() && name.startsWith(form)
            && name.at(form.size()) == QLatin1Char('_')) {
            best = i;
            bestLength = form.size();
        }
    }
    return best;
}
