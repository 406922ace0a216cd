// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptplan.h"

#include <QRegularExpression>

#include <cmath>

#include <algorithm>

namespace {

enum class Block { None, Removed, Installed, Upgraded, Downgraded, Held, Essential, KeptBack, Other };

// The list that a line of APT's output begins; Block::None when it begins none.
Block blockOf(const QString &line)
{
    static const struct
    {
        const char *header;
        Block block;
    } kHeaders[] = {
        {"The following packages will be REMOVED:", Block::Removed},
        {"The following NEW packages will be installed:", Block::Installed},
        {"The following packages will be upgraded:", Block::Upgraded},
        {"The following packages will be DOWNGRADED:", Block::Downgraded},
        {"The following held packages will be changed:", Block::Held},
        {"WARNING: The following essential packages will be removed.", Block::Essential},
        {"The following packages have been kept back:", Block::KeptBack},
    };
    for (const auto &known : kHeaders) {
        if (line == QLatin1String(known.header))
            return known.block;
    }
    // Every other list (no longer required, additional, suggested) is only
    // information: what APT does is in the lists above.
    if (line.startsWith(QLatin1String("The following ")) && line.endsWith(QLatin1Char(':')))
        return Block::Other;
    return Block::None;
}

// A purge marks its packages with a star.
QString withoutStar(QString name)
{
    if (name.endsWith(QLatin1Char('*')))
        name.chop(1);
    return name;
}

// The packages of one line of a list: with versions shown, one "name (versions)" per line;
// else names side by side.
QStringList listEntries(const QString &line)
{
    const QString entry = line.trimmed();
    const int paren = entry.indexOf(QLatin1String(" ("));
    if (paren > 0 && entry.endsWith(QLatin1Char(')')))
        return {withoutStar(entry.left(paren)) + entry.mid(paren)};
    QStringList names;
    for (const QString &name : entry.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        names << withoutStar(name);
    return names;
}

bool namesPackage(const QStringList &entries, const QString &name)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&name](const QString &entry) { return AptPlan::entryName(entry) == name; });
}

struct Lists
{
    AptPlan::Listing listing;
    QStringList essential;
    QStringList keptBack;
};

Lists readLists(const QString &output)
{
    Lists lists;
    Block current = Block::None;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("  "))) {
            QStringList *target = nullptr;
            switch (current) {
            case Block::Removed:
                target = &lists.listing.removed;
                break;
            case Block::Installed:
                target = &lists.listing.installed;
                break;
            case Block::Upgraded:
                target = &lists.listing.upgraded;
                break;
            case Block::Downgraded:
                target = &lists.listing.downgraded;
                break;
            case Block::Held:
                target = &lists.listing.held;
                break;
            case Block::Essential:
                target = &lists.essential;
                break;
            case Block::KeptBack:
                target = &lists.keptBack;
                break;
            case Block::None:
            case Block::Other:
                break;
            }
            if (target)
                target->append(listEntries(line));
            continue;
        }
        const Block block = blockOf(line);
        if (block != Block::None)
            current = block;
        else if (!(current == Block::Essential && line.startsWith(QLatin1String("This should NOT be done"))))
            current = Block::None;
    }
    // the held and the essential ones by name, whether APT shows versions or not
    for (QStringList *names : {&lists.listing.held, &lists.essential, &lists.keptBack}) {
        for (QString &name : *names)
            name = AptPlan::entryName(name);
    }
    for (QStringList *list : {&lists.listing.removed, &lists.listing.installed, &lists.listing.upgraded,
                              &lists.listing.downgraded, &lists.listing.held, &lists.essential, &lists.keptBack}) {
        list->sort();
        list->removeDuplicates();
    }
    return lists;
}

// The version of name in APT's list of entries "name (version)"; empty when not shown.
QString listedVersion(const QStringList &entries, const QString &name)
{
    const QString prefix = name + QLatin1String(" (");
    for (const QString &entry : entries) {
        if (entry.startsWith(prefix) && entry.endsWith(QLatin1Char(')')))
            return entry.mid(prefix.size(), entry.size() - prefix.size() - 1);
    }
    return QString();
}

// The entries APT lists for the changes when it shows versions: "name (version)" for what
// comes or goes, "name (old => new)" for what is replaced.
QStringList sortedEntries(const QVector<AptPlan::Change> &changes)
{
    QStringList entries;
    for (const AptPlan::Change &change : changes) {
        QString versions = change.fromVersion;
        if (versions.isEmpty())
            versions = change.toVersion;
        else if (!change.toVersion.isEmpty())
            versions += QLatin1String(" => ") + change.toVersion;
        entries << QStringLiteral("%1 (%2)").arg(change.name, versions);
    }
    entries.sort();
    return entries;
}

} // namespace

bool AptPlan::changesNothing() const
{
    return removed.isEmpty() && installed.isEmpty() && upgraded.isEmpty() && downgraded.isEmpty();
}

bool AptPlan::Listing::heldBy(const Listing &other) const
{
    const auto names = [](const QStringList &entries) {
        QStringList bare;
        for (const QString &entry : entries)
            bare << entryName(entry);
        bare.sort();
        return bare;
    };
    return names(removed) == names(other.removed) && installed == other.installed && upgraded == other.upgraded
           && downgraded == other.downgraded && held == other.held;
}

AptPlan::Listing AptPlan::listing() const
{
    return {sortedEntries(removed), sortedEntries(installed), sortedEntries(upgraded), sortedEntries(downgraded), held};
}

AptPlan::Listing AptPlan::parseListing(const QString &output)
{
    return readLists(output).listing;
}

AptPlan AptPlan::parse(const QString &output)
{
    // "Remv name [version]" and "Inst name [installed] (new origin [arch])", either followed
    // by a bracketed list of the packages it breaks for a moment.
    static const QRegularExpression remv(QStringLiteral("^(?:Remv|Purg) (\\S+)(?: \\[([^\\]\\s]*)\\])?"));
    static const QRegularExpression inst(QStringLiteral("^Inst (\\S+)(?: \\[([^\\]\\s]*)\\])? \\((\\S+)"));

    AptPlan plan;
    const Lists lists = readLists(output);
    plan.held = lists.listing.held;
    plan.essential = lists.essential;
    for (const QString &name : lists.keptBack)
        plan.keptBack.append({name, QString(), QString()});
    QStringList errorLines;
    QStringList explanation; // the lines before the E: lines that say why
    bool explaining = false;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QRegularExpressionMatch match;
        if ((match = remv.match(line)).hasMatch()) {
            plan.removed.append({match.captured(1), match.captured(2), QString()});
            // A package whose configuration alone is left has no installed version for its
            // "Purg" line; APT's list of what goes names the one it had.
            if (match.captured(2).isEmpty())
                plan.removed.last().fromVersion = listedVersion(lists.listing.removed, match.captured(1));
        } else if ((match = inst.match(line)).hasMatch()) {
            const Change change{match.captured(1), match.captured(2), match.captured(3)};
            if (change.fromVersion.isEmpty())
                plan.installed.append(change);
            else if (namesPackage(lists.listing.downgraded, change.name))
                plan.downgraded.append(change);
            else
                plan.upgraded.append(change);
        } else if (line.startsWith(QLatin1String("E: "))) {
            errorLines << line;
        } else if (line.startsWith(QLatin1String("Need to get "))) {
            plan.downloadText = line;
        } else if (line.startsWith(QLatin1String("After this operation, "))) {
            plan.spaceText = line;
        } else if (line.startsWith(QLatin1String("Package '")) && line.contains(QLatin1String(" is not installed"))) {
            plan.notes << line;
        } else if (line.startsWith(QLatin1String("The following packages have unmet dependencies:"))) {
            explaining = true;
            explanation << line;
        } else if (explaining && line.startsWith(QLatin1Char(' '))) {
            explanation << line;
        } else {
            explaining = false;
        }
    }
    if (!errorLines.isEmpty())
        plan.error = (explanation + errorLines).join(QLatin1Char('\n'));
    return plan;
}

qint64 AptPlan::parseUriSizes(const QString &output)
{
    static const QRegularExpression uri(QStringLiteral("^'([^']+)' \\S+ (\\d+) "));
    static const QRegularExpression summary(QStringLiteral("^\\d+ upgraded, \\d+ newly installed, "));
    bool summarised = false;
    qint64 total = 0;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = uri.match(line);
        // A package file, or a package of a file: repository, is read where it lies.
        if (match.hasMatch() && !match.captured(1).startsWith(QLatin1String("file:")))
            total += match.captured(2).toLongLong();
        else if (summary.match(line).hasMatch())
            summarised = true;
    }
    return summarised ? total : -1;
}

qint64 AptPlan::parseSpaceText(const QString &spaceText)
{
    // APT's units are decimal: kB is 1000 bytes.
    static const QRegularExpression pattern(
        QStringLiteral("^After this operation, ([0-9][0-9.,]*) ?(B|kB|MB|GB|TB) (of additional disk space will be "
                       "used|disk space will be freed)"));
    const QRegularExpressionMatch match = pattern.match(spaceText);
    if (!match.hasMatch())
        return 0;
    QString number = match.captured(1);
    number.remove(QLatin1Char(','));
    static const QStringList units{QStringLiteral("B"), QStringLiteral("kB"), QStringLiteral("MB"),
                                   QStringLiteral("GB"), QStringLiteral("TB")};
    double bytes = number.toDouble();
    for (int i = units.indexOf(match.captured(2)); i > 0; --i)
        bytes *= 1000;
    const qint64 rounded = std::llround(bytes);
    return match.captured(3).endsWith(QLatin1String("freed")) ? -rounded : rounded;
}

bool AptPlan::endsWithQuestion(const QString &output)
{
    return output.endsWith(QLatin1String("] ")) && !output.endsWith(QLatin1String("\n] "));
}

bool AptPlan::endsWithYesNoQuestion(const QString &output)
{
    return output.endsWith(QLatin1String("[Y/n] "));
}
