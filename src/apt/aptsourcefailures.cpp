// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptsourcefailures.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// APT's name of what failed, "<URI> <suite> InRelease" or, for an index of a component,
// "<URI> <suite>/<component> amd64 Packages": the repository is "<URI> <suite>", as its source
// line names it (a flat repository's suite ends in '/': "./").
QString repositoryOfTarget(const QString &target)
{
    const QStringList words = target.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return target;
    QString suite = words.at(1);
    const QString file = words.size() > 2 ? words.last() : QString();
    const bool releaseFile = file == QLatin1String("InRelease") || file.startsWith(QLatin1String("Release"));
    if (!releaseFile && !file.isEmpty() && !suite.endsWith(QLatin1Char('/')) && suite.contains(QLatin1Char('/')))
        suite.truncate(suite.lastIndexOf(QLatin1Char('/')));
    return words.first() + QLatin1Char(' ') + suite;
}

// "http://host/debian/dists/bookworm/main/binary-amd64/Packages" → "http://host/debian
// bookworm"; empty for an address of no such shape.
QString repositoryOfAddress(const QString &address)
{
    const int dists = address.indexOf(QLatin1String("/dists/"));
    if (dists < 0)
        return QString();
    const QString suite = address.mid(dists + 7).section(QLatin1Char('/'), 0, 0);
    return suite.isEmpty() ? QString() : address.left(dists) + QLatin1Char(' ') + suite;
}

void add(QVector<AptSourceFailures::Failure> &failures, const QString &repository, const QString &reason)
{
    for (AptSourceFailures::Failure &failure : failures) {
        if (failure.repository != repository)
            continue;
        // One line per repository: the first reason, and the others APT adds that say more.
        if (!failure.reason.contains(reason))
            failure.reason += QStringLiteral("; ") + reason;
        return;
    }
    failures.append({repository, reason});
}

} // namespace

QVector<AptSourceFailures::Failure> AptSourceFailures::parse(const QString &output, const QString &errors)
{
    QVector<Failure> failures;
    const QStringList lines = output.split(QLatin1Char('\n'));
    static const QRegularExpression err(QStringLiteral("^Err:\\d+ (.+)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = err.match(lines.at(i).trimmed());
        if (!match.hasMatch())
            continue;
        QStringList reason;
        while (i + 1 < lines.size() && lines.at(i + 1).startsWith(QLatin1Char(' ')))
            reason << lines.at(++i).trimmed();
        add(failures, repositoryOfTarget(match.captured(1)), reason.join(QLatin1Char(' ')));
    }
    // "E: The repository 'URI suite Release' does not have a Release file."
    static const QRegularExpression quoted(QStringLiteral("^The repository '([^']+)' (.+)$"));
    // "W: GPG error: URI suite InRelease: The following signatures ..."
    static const QRegularExpression gpg(QStringLiteral("^GPG error: (.+? (?:In)?Release): (.+)$"));
    for (const QString &line : errors.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("E: ")) && !line.startsWith(QLatin1String("W: ")))
            continue;
        const QString text = line.mid(3).trimmed();
        // Each fetch that failed, said again with its file's address: "Failed to fetch <address>
        // <reason>", two blanks between; the Err: block has said it already, as a rule.
        if (text.startsWith(QLatin1String("Failed to fetch "))) {
            const QString rest = text.mid(16);
            const int gap = rest.indexOf(QLatin1String("  "));
            const QString address = rest.left(gap);
            QString repository = repositoryOfAddress(address);
            // A flat repository's files lie below its URI itself.
            for (const Failure &failure : qAsConst(failures)) {
                if (repository.isEmpty() && !failure.repository.isEmpty()
                    && address.startsWith(failure.repository.section(QLatin1Char(' '), 0, 0) + QLatin1Char('/')))
                    repository = failure.repository;
            }
            if (!repository.isEmpty() && gap > 0)
                add(failures, repository, rest.mid(gap).trimmed());
            else
                add(failures, QString(), text);
            continue;
        }
        QRegularExpressionMatch match = quoted.match(text);
        if (!match.hasMatch())
            match = gpg.match(text);
        if (match.hasMatch())
            add(failures, repositoryOfTarget(match.captured(1)), match.captured(2));
        else if (!text.startsWith(QLatin1String("Some index files failed to download")))
            add(failures, QString(), text);
    }
    return failures;
}
