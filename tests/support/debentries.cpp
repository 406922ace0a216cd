// SPDX-License-Identifier: GPL-3.0-or-later
#include "debentries.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

// Runs dpkg-deb and turns its tar-style listings into maps from path to entry, which differences()
// compares path by path. parse() is the shared step: list() gives it the data entries,
// controlMembers() the control archive as listed by tar. runTool() returns standard output only
// after a normal exit with code 0 and otherwise an empty array, so without an error string a
// failed tool looks like an empty listing or field. The error string is written on failure only.
QByteArray runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(30000) || !process.waitForFinished(600000)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2: %3 %4")
                         .arg(program, args.join(QLatin1Char(' ')), process.errorString(),
                              QString::fromLocal8Bit(process.readAllStandardError()));
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

bool DebEntries::Entry::operator==(const Entry &o) const
{
    // Size and time take no part, since parse() does not keep them.
    return type == o.type && mode == o.mode && owner == o.owner && group == o.group && target == o.target;
}

QString DebEntries::Entry::toString() const
{
    QString text = type + mode + QLatin1Char(' ') + owner + QLatin1Char('/') + group;
    if (!target.isEmpty())
        text += QStringLiteral(" -> ") + target;
    return text;
}

QMap<QString, DebEntries::Entry> DebEntries::parse(const QByteArray &listing)
{
    // Captures type, mode, owner, group and name; size, date and time are matched but dropped.
    // Just one blank is taken before the name, so a name that begins with blanks keeps them. Lines
    // of another shape are skipped.
    static const QRegularExpression line(
        QStringLiteral("^(\\S)(\\S{9})\\s+([^/\\s]+)/(\\S+)\\s+\\d+\\s+\\S+\\s+\\S+\\s(.*)$"));
    QMap<QString, Entry> entries;
    for (const QString &text : QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        Entry entry{m.captured(1).at(0), m.captured(2), m.captured(3), m.captured(4), QString()};
        QString name = m.captured(5);
        // Only links carry a target after the name: "./bin/vi -> vim" of type 'l' becomes the name
        // "./bin/vi" with the target "vim". For other types the text stays whole, even if the file
        // name contains an arrow.
        const QString separator = entry.type == QLatin1Char('l')   ? QStringLiteral(" -> ")
                                  : entry.type == QLatin1Char('h') ? QStringLiteral(" link to ")
                                                                   : QString();
        if (!separator.isEmpty()) {
            const int at = name.indexOf(separator);
            entry.target = name.mid(at + separator.size());
            name = name.left(at);
        }
        // "./usr/" becomes "./usr", while the root "./", just two characters long, stays as it is;
        // controlMembers() removes it under that key.
        if (name.size() > 2 && name.endsWith(QLatin1Char('/')))
            name.chop(1);
        entries.insert(name, entry);
    }
    return entries;
}

QMap<QString, DebEntries::Entry> DebEntries::list(const QString &debFile, QString *error)
{
    return parse(runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), debFile}, error));
}

QString DebEntries::field(const QString &debFile, const QString &name)
{
    return QString::fromUtf8(runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), debFile, name}, nullptr))
        .trimmed();
}

QStringList DebEntries::fieldNames(const QString &debFile)
{
    QStringList names;
    const QString all =
        QString::fromUtf8(runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), debFile}, nullptr));
    // Lines that begin with a space continue the field above. The name ends at the first colon, so
    // "Depends: a (>= 1:2)" gives "Depends".
    for (const QString &text : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!text.startsWith(QLatin1Char(' ')) && text.contains(QLatin1Char(':')))
            names << text.section(QLatin1Char(':'), 0, 0);
    }
    return names;
}

QMap<QString, DebEntries::Entry> DebEntries::controlMembers(const QString &debFile)
{
    QProcess deb;
    QProcess tar;
    // The two processes are joined before either starts, because QProcess sets up its channels
    // when it starts.
    deb.setStandardOutputProcess(&tar);
    deb.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--ctrl-tarfile"), debFile});
    tar.start(QStringLiteral("tar"), {QStringLiteral("-tvf"), QStringLiteral("-")});
    deb.waitForFinished(60000);
    tar.waitForFinished(60000);
    QMap<QString, Entry> members = parse(tar.readAllStandardOutput());
    members.remove(QStringLiteral("./"));
    QMap<QString, Entry> bare;
    // "./control" becomes "control"; a key without the prefix is kept unchanged.
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        bare.insert(it.key().startsWith(QLatin1String("./")) ? it.key().mid(2) : it.key(), it.value());
    return bare;
}

QStringList DebEntries::differences(const QMap<QString, Entry> &ours, const QMap<QString, Entry> &theirs,
                                    bool hardLinksAsFiles)
{
    // Works on a copy, so the caller's maps stay as they are. The target is cleared along with the
    // type because operator== compares it too: a hard link then equals a regular file of the same
    // mode, owner and group.
    const auto plain = [hardLinksAsFiles](Entry entry) {
        if (hardLinksAsFiles && entry.type == QLatin1Char('h')) {
            entry.type = QLatin1Char('-');
            entry.target.clear();
        }
        return entry;
    };
    QStringList lines;
    // The union of both key sets, so that a path found on one side only is reported as well.
    QSet<QString> paths;
    for (auto it = ours.cbegin(); it != ours.cend(); ++it)
        paths.insert(it.key());
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        paths.insert(it.key());
    QStringList sorted = paths.values();
    // QSet has no fixed order; sorting gives the same report for the same input.
    sorted.sort();
    for (const QString &path : qAsConst(sorted)) {
        const bool inOurs = ours.contains(path);
        const bool inTheirs = theirs.contains(path);
        if (inOurs && inTheirs && plain(ours.value(path)) == plain(theirs.value(path)))
            continue;
        // Prints the entries as listed, so a hard link still shows as 'h' with its target when
        // hardLinksAsFiles is set.
        lines << QStringLiteral("%1: ours %2, theirs %3")
                     .arg(path, inOurs ? ours.value(path).toString() : QStringLiteral("(none)"),
                          inTheirs ? theirs.value(path).toString() : QStringLiteral("(none)"));
    }
    return lines;
}
