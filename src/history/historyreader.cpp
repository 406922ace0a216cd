// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/historyreader.h"

#include "io/decompressingdevice.h"
#include "io/regularfile.h"
#include "io/systempaths.h"
#include "records/debianversion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct LogFile
{
    QString path;
    int rotation; // 0 for the current log, N for name.N(.gz)
};

// The log and its rotations in a folder, oldest first: name.N.gz, ..., name.1, name.
QVector<LogFile> rotationsOf(const QString &dir, const QString &name)
{
    const QRegularExpression pattern(
        QStringLiteral("^%1(?:\\.(\\d{1,4})(?:\\.gz)?)?$").arg(QRegularExpression::escape(name)));
    QVector<LogFile> files;
    const QStringList names = QDir(dir).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::System);
    for (const QString &entry : names) {
        const QRegularExpressionMatch match = pattern.match(entry);
        if (match.hasMatch())
            files.append({dir + QLatin1Char('/') + entry, match.captured(1).toInt()});
    }
    std::sort(files.begin(), files.end(), [](const LogFile &a, const LogFile &b) { return a.rotation > b.rotation; });
    return files;
}

// The text of a log up to its bound, its damage or a NUL (what a crash leaves in a log
// that was being written), cut back to its last whole line when any of these ended it.
QByteArray readLog(const QString &path, qint64 maxBytes, QStringList &problems)
{
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, error)) {
        // Debian lets anyone read these logs; a system that keeps them closed says so here.
        const QFileInfo info(path);
        if (info.isFile() && !info.isReadable())
            problems.append(HistoryReader::tr("%1 can be read only with administrator rights").arg(path));
        else
            problems.append(HistoryReader::tr("%1 could not be read: %2").arg(path, error));
        return {};
    }
    const bool gzip = path.endsWith(QLatin1String(".gz"));
    DecompressingDevice decompressed(&file, DecompressingDevice::Format::Gzip);
    QIODevice *source = &file;
    if (gzip) {
        if (!decompressed.open(QIODevice::ReadOnly)) {
            problems.append(HistoryReader::tr("%1 could not be read: %2").arg(path, decompressed.errorString()));
            return {};
        }
        source = &decompressed;
    }
    QByteArray text;
    QByteArray block(65536, Qt::Uninitialized);
    bool cut = false;
    for (qint64 count;
         (count = source->read(block.data(), qMin<qint64>(block.size(), maxBytes - text.size() + 1))) > 0;) {
        text.append(block.constData(), int(count));
        if (text.size() > maxBytes) {
            text.truncate(int(maxBytes));
            problems.append(HistoryReader::tr("%1 was read only up to its first %2 bytes").arg(path).arg(maxBytes));
            cut = true;
            break;
        }
    }
    if (gzip && decompressed.isDamaged()) {
        problems.append(
            HistoryReader::tr("%1 is damaged and was read up to the damage: %2").arg(path, decompressed.errorString()));
        cut = true;
    }
    const int nul = text.indexOf('\0');
    if (nul >= 0) {
        problems.append(HistoryReader::tr("%1 holds a NUL byte and was read up to it").arg(path));
        text.truncate(nul);
        cut = true;
    }
    if (cut)
        text.truncate(text.lastIndexOf('\n') + 1);
    return text;
}

// "2027-01-01  10:00:00" in local time, as APT and dpkg write it, to seconds since the epoch.
// The C library reads the zone file again for each conversion from local time: each hour
// of a day is converted once, which keeps a log of many thousand runs quick.
class LocalTimes
{
public:
    // 0 when the text is no such time.
    qint64 seconds(const QByteArray &text)
    {
        const QByteArray fields = text.simplified();
        if (fields.size() != 19 || fields.at(4) != '-' || fields.at(7) != '-' || fields.at(10) != ' '
            || fields.at(13) != ':' || fields.at(16) != ':')
            return 0;
        bool ok = true;
        const auto number = [&fields, &ok](int from, int length) {
            int value = 0;
            for (int i = from; i < from + length; ++i) {
                const char digit = fields.at(i);
                ok = ok && digit >= '0' && digit <= '9';
                value = value * 10 + (digit - '0');
            }
            return value;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const int hour = number(11, 2);
        const int minute = number(14, 2);
        const int second = number(17, 2);
        if (!ok || !date.isValid() || !QTime(hour, minute, second).isValid())
            return 0;
        const qint64 key = date.toJulianDay() * 24 + hour;
        auto found = m_hours.find(key);
        if (found == m_hours.end())
            found = m_hours.insert(key, QDateTime(date, QTime(hour, 0)).toSecsSinceEpoch());
        return found.value() + qint64(minute) * 60 + second;
    }

private:
    QHash<qint64, qint64> m_hours; // the start of each hour met, by day and hour
};

// An install clears an upgrade before it (the package was removed in between); an upgrade
// counts only after the install, whichever log told of either first.
void noteInstall(PackageDates &dates, qint64 time)
{
    if (time <= dates.installed)
        return;
    dates.installed = time;
    if (dates.upgraded < time)
        dates.upgraded = 0;
}

void noteUpgrade(PackageDates &dates, qint64 time)
{
    if (time > dates.installed)
        dates.upgraded = qMax(dates.upgraded, time);
}

void splitArch(const QString &spec, PackageChange &change)
{
    const int colon = spec.indexOf(QLatin1Char(':'));
    change.name = colon < 0 ? spec : spec.left(colon);
    change.arch = colon < 0 ? QString() : spec.mid(colon + 1);
}

// "foo:amd64 (1.0), bar:amd64 (2.0, 2.1, automatic)" as the changes of one action; a
// list that breaks off (no closing parenthesis) gives the packages before the break.
void parseChanges(const QString &list, PackageChange::Action action, HistoryEntry &entry)
{
    int pos = 0;
    while (pos < list.size()) {
        const int open = list.indexOf(QStringLiteral(" ("), pos);
        const int close = open < 0 ? -1 : list.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            return;
        PackageChange change;
        change.action = action;
        splitArch(list.mid(pos, open - pos).trimmed(), change);
        QStringList fields = list.mid(open + 2, close - open - 2).split(QStringLiteral(", "));
        if (fields.size() > 1 && fields.constLast() == QLatin1String("automatic")) {
            change.automatic = true;
            fields.removeLast();
        }
        switch (action) {
        case PackageChange::Action::Upgrade:
        case PackageChange::Action::Downgrade:
            change.oldVersion = fields.value(0);
            change.newVersion = fields.value(1);
            break;
        case PackageChange::Action::Remove:
        case PackageChange::Action::Purge:
            change.oldVersion = fields.value(0);
            break;
        case PackageChange::Action::Install:
        case PackageChange::Action::Reinstall:
            change.newVersion = fields.value(0);
            break;
        }
        if (!change.name.isEmpty())
            entry.changes.append(change);
        pos = close + 1;
        while (pos < list.size() && (list.at(pos) == QLatin1Char(',') || list.at(pos) == QLatin1Char(' ')))
            ++pos;
    }
}

void noteDates(const HistoryEntry &entry, QHash<QString, PackageDates> &dates)
{
    for (const PackageChange &change : entry.changes) {
        if (change.action == PackageChange::Action::Install)
            noteInstall(dates[change.name], entry.start);
        else if (change.action == PackageChange::Action::Upgrade || change.action == PackageChange::Action::Downgrade)
            noteUpgrade(dates[change.name], entry.start);
    }
}

// dpkg's actions that change a package; "upgrade" is sorted out by its versions.
const QHash<QByteArray, PackageChange::Action> &dpkgActions()
{
    static const QHash<QByteArray, PackageChange::Action> actions = {
        {"install", PackageChange::Action::Install},
        {"upgrade", PackageChange::Action::Upgrade},
        {"remove", PackageChange::Action::Remove},
        {"purge", PackageChange::Action::Purge},
    };
    return actions;
}

// Seconds between two lines of dpkg's log beyond which they are two runs.
constexpr qint64 kDpkgRunGap = 60;
// How long a run of APT that never wrote its end is taken to have lasted at most.
constexpr qint64 kOpenAptRun = qint64(60) * 60;

// The times APT's runs took, by start, each ending where the latest of it and the runs
// before it ends (so that one look tells whether a time lies in any); one without its end
// lasts until the next starts, an hour at most.
QVector<QPair<qint64, qint64>> aptSpans(const QVector<HistoryEntry> &entries)
{
    QVector<QPair<qint64, qint64>> spans;
    for (const HistoryEntry &entry : entries) {
        if (entry.source == HistoryEntry::Source::Apt)
            spans.append({entry.start, entry.end});
    }
    std::sort(spans.begin(), spans.end());
    qint64 latestEnd = 0;
    for (int i = 0; i < spans.size(); ++i) {
        qint64 end = spans.at(i).second;
        if (end < spans.at(i).first) {
            const qint64 next = i + 1 < spans.size() ? spans.at(i + 1).first : spans.at(i).first + kOpenAptRun;
            end = qMin(next, spans.at(i).first + kOpenAptRun);
        }
        latestEnd = qMax(latestEnd, end);
        spans[i].second = latestEnd;
    }
    return spans;
}

bool within(const QVector<QPair<qint64, qint64>> &spans, qint64 time)
{
    const auto after = std::upper_bound(spans.cbegin(), spans.cend(), time,
                                        [](qint64 t, const QPair<qint64, qint64> &span) { return t < span.first; });
    return after != spans.cbegin() && time <= std::prev(after)->second;
}

// "dpkg --purge" logs the removal and then the purge: one change, the purge.
void appendDpkgChange(HistoryEntry &run, const PackageChange &change)
{
    if (change.action == PackageChange::Action::Purge) {
        for (PackageChange &earlier : run.changes) {
            if (earlier.action == PackageChange::Action::Remove && earlier.name == change.name
                && earlier.arch == change.arch) {
                earlier.action = PackageChange::Action::Purge;
                return;
            }
        }
    }
    run.changes.append(change);
}

} // namespace

PackageHistory HistoryReader::read(const SystemPaths &paths, qint64 maxLogBytes)
{
    PackageHistory history;
    for (const LogFile &log : rotationsOf(paths.logDir + QStringLiteral("/apt"), QStringLiteral("history.log")))
        parseAptHistory(readLog(log.path, maxLogBytes, history.problems), history);
    for (const LogFile &log : rotationsOf(paths.logDir, QStringLiteral("dpkg.log")))
        parseDpkgLog(readLog(log.path, maxLogBytes, history.problems), history);
    // The logs are in the order of time, to the second only: of two runs begun within one
    // second, the later in its log is the newer.
    std::reverse(history.entries.begin(), history.entries.end());
    std::stable_sort(history.entries.begin(), history.entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.start > b.start; });
    return history;
}

QByteArray HistoryReader::signature(const SystemPaths &paths)
{
    QByteArray signature;
    const QVector<LogFile> logs = rotationsOf(paths.logDir + QStringLiteral("/apt"), QStringLiteral("history.log"))
                                  + rotationsOf(paths.logDir, QStringLiteral("dpkg.log"));
    for (const LogFile &log : logs) {
        const QFileInfo info(log.path);
        signature += QFile::encodeName(log.path) + ' ' + QByteArray::number(info.size()) + ' '
                     + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    }
    return signature;
}

void HistoryReader::parseAptHistory(const QByteArray &text, PackageHistory &history)
{
    static const QHash<QByteArray, PackageChange::Action> actions = {
        {"Install", PackageChange::Action::Install}, {"Reinstall", PackageChange::Action::Reinstall},
        {"Upgrade", PackageChange::Action::Upgrade}, {"Downgrade", PackageChange::Action::Downgrade},
        {"Remove", PackageChange::Action::Remove},   {"Purge", PackageChange::Action::Purge},
    };
    LocalTimes times;
    HistoryEntry entry;
    bool inEntry = false;
    const auto finish = [&] {
        if (!inEntry)
            return;
        noteDates(entry, history.dates);
        history.entries.append(std::move(entry));
        entry = HistoryEntry();
        inEntry = false;
    };
    int pos = 0;
    while (pos < text.size()) {
        int eol = text.indexOf('\n', pos);
        if (eol < 0)
            eol = text.size();
        const QByteArray line = text.mid(pos, eol - pos);
        pos = eol + 1;
        const int colon = line.indexOf(": ");
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 2).trimmed();
        if (key == "Start-Date") {
            finish();
            entry.start = times.seconds(value);
            inEntry = entry.start != 0;
        } else if (!inEntry) {
            continue;
        } else if (key == "End-Date") {
            entry.end = times.seconds(value);
            finish();
        } else if (key == "Commandline") {
            entry.commandLine = QString::fromUtf8(value);
        } else if (key == "Requested-By") {
            entry.requestedBy = QString::fromUtf8(value);
        } else if (actions.contains(key)) {
            parseChanges(QString::fromUtf8(value), actions.value(key), entry);
        }
    }
    finish();
}

void HistoryReader::parseDpkgLog(const QByteArray &text, PackageHistory &history)
{
    // "2027-01-01 10:00:00 install foo:amd64 <none> 1.0": the date, the time, the action,
    // the package, its old and new versions. Status and configure lines say nothing new;
    // "startup" begins a run of dpkg. A run that falls in one of APT's is APT's own.
    const QVector<QPair<qint64, qint64>> aptRuns = aptSpans(history.entries);
    LocalTimes times;
    HistoryEntry run;
    bool inRun = false;
    const auto finish = [&] {
        if (inRun && !run.changes.isEmpty() && !within(aptRuns, run.start))
            history.entries.append(std::move(run));
        run = HistoryEntry();
        inRun = false;
    };
    int pos = 0;
    while (pos < text.size()) {
        int eol = text.indexOf('\n', pos);
        if (eol < 0)
            eol = text.size();
        const QList<QByteArray> fields = text.mid(pos, eol - pos).split(' ');
        pos = eol + 1;
        if (fields.size() >= 3 && fields.at(2) == "startup") {
            finish();
            continue;
        }
        if (fields.size() != 6 || !dpkgActions().contains(fields.at(2)))
            continue;
        const qint64 time = times.seconds(fields.at(0) + ' ' + fields.at(1));
        if (time == 0)
            continue;
        PackageChange change;
        splitArch(QString::fromUtf8(fields.at(3)), change);
        if (change.name.isEmpty())
            continue;
        change.action = dpkgActions().value(fields.at(2));
        if (fields.at(4) != "<none>")
            change.oldVersion = QString::fromUtf8(fields.at(4));
        if (fields.at(5) != "<none>")
            change.newVersion = QString::fromUtf8(fields.at(5));
        PackageDates &dates = history.dates[change.name];
        if (change.action == PackageChange::Action::Install) {
            noteInstall(dates, time);
        } else if (change.action == PackageChange::Action::Upgrade) {
            // dpkg says "upgrade" for any version over an installed one
            const int order = DebianVersion::compare(change.oldVersion, change.newVersion);
            if (order != 0)
                noteUpgrade(dates, time);
            change.action = order == 0  ? PackageChange::Action::Reinstall
                            : order > 0 ? PackageChange::Action::Downgrade
                                        : PackageChange::Action::Upgrade;
        }
        // A run without its own startup line (the log began inside it), or one long after
        // the last line, is a run of its own.
        if (inRun && time - run.end > kDpkgRunGap)
            finish();
        if (!inRun) {
            run.source = HistoryEntry::Source::Dpkg;
            run.commandLine = QStringLiteral("dpkg");
            run.start = time;
            inRun = true;
        }
        run.end = time;
        appendDpkgChange(run, change);
    }
    finish();
}
