// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/conffileprompt.h"

#include "io/regularfile.h"
#include "text/linediff.h"

#include <QCoreApplication>
#include <QRegularExpression>

// Finds dpkg's question at the end of the output, compares the two versions of the file and words
// the reply. parse() sets the paths that compare() reads, so it must have succeeded first. When a
// file cannot be read or the comparison gives up, compare() puts the reason in noDiff.
bool ConffilePrompt::parse(const QString &output, ConffileQuestion *question)
{
    // APT hands dpkg a terminal of its own and passes on what it writes: lines end in "\r\n".
    static const QRegularExpression prompt(
        QStringLiteral("\\n\\*\\*\\* [^\\n]+ \\(Y/I/N/O/D/Z\\) \\[[^\\]\\n]*\\] \\? $"));
    const QRegularExpressionMatch asked = prompt.match(output);
    if (!asked.hasMatch())
        return false;
    static const QRegularExpression file(QStringLiteral("(?:^|\\n)Configuration file '(/[^'\\r\\n]+)'\\r?\\n"));
    QRegularExpressionMatch named;
    // The output may still hold earlier questions, so the last name before the prompt counts:
    // after /etc/a.conf and then /etc/b.conf, named ends on /etc/b.conf.
    for (QRegularExpressionMatchIterator it = file.globalMatch(output.left(asked.capturedStart())); it.hasNext();)
        named = it.next();
    if (!named.hasMatch())
        return false;
    question->path = named.captured(1);
    question->newPath = question->path + QStringLiteral(".dpkg-new");
    question->diff.clear();
    question->noDiff.clear();
    return true;
}

void ConffilePrompt::compare(ConffileQuestion *question, qint64 maxBytes)
{
    QByteArray kept;
    QByteArray coming;
    QString error;
    for (const auto &file : {qMakePair(question->path, &kept), qMakePair(question->newPath, &coming)}) {
        if (!RegularFile::read(file.first, maxBytes, *file.second, error)) {
            // The first file that cannot be read ends the comparison, so when both fail, noDiff
            // names only question->path.
            question->noDiff = QStringLiteral("%1: %2").arg(file.first, error);
            return;
        }
    }
    if (!LineDiff::unified(kept, coming, &question->diff))
        question->noDiff = QCoreApplication::translate("ConffilePrompt", "the files are too long to compare");
}

QByteArray ConffilePrompt::answer(bool installPackageVersion)
{
    return installPackageVersion ? QByteArrayLiteral("Y\n") : QByteArrayLiteral("N\n");
}
