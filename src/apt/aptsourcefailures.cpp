// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/aptsourcefailures.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// "http://host/debian bookworm InRelease" → "http://host/debian bookworm": the last word
// is the file of the repository that failed.
QString repositoryOfTarget(const QString &target)
{
    const int space = target.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? target : target.left(space);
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
        // Each fetch that failed, said again with its file's address: the Err: block has it.
        if (text.startsWith(QLatin1String("Failed to fetch ")))
            continue;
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
