// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/dpkgauditreader.h"

#include "dpkg/controlparagraphreader.h"
#include "dpkg/lockholder.h"
#include "io/regularfile.h"
#include "io/systempaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace {

// Far beyond any status file or journal record.
constexpr qint64 kMaxStatusSize = Q_INT64_C(512) * 1024 * 1024;

// The states between two of dpkg's steps; "installed", "not-installed" and "config-files" are at rest.
bool isUnfinished(const QByteArray &state)
{
    for (const char *unfinished :
         {"half-installed", "unpacked", "half-configured", "triggers-awaited", "triggers-pending"}) {
        if (state == unfinished)
            return true;
    }
    return false;
}

class StatusCollector : public ControlParagraphReader::Handler
{
public:
    void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *, qint64) override
    {
        const QByteArray text(value, int(valueLength));
        if (ControlParagraphReader::nameIs(name, nameLength, "Package"))
            m_package = text;
        else if (ControlParagraphReader::nameIs(name, nameLength, "Architecture"))
            m_arch = text;
        else if (ControlParagraphReader::nameIs(name, nameLength, "Status"))
            m_status = text.simplified().split(' ');
    }

    void continuation(const char *, qint64) override { }

    void paragraphEnd(bool broken) override
    {
        if (!broken && !m_package.isEmpty() && m_status.size() == 3) {
            // "want flag state": a package that needs to be installed again is unfinished at any state
            const QByteArray state = m_status.at(1) == "reinstreq" && !isUnfinished(m_status.at(2))
                                         ? QByteArrayLiteral("reinstreq")
                                         : m_status.at(2);
            if (m_firstArch.isEmpty())
                m_firstArch = m_arch;
            states[qMakePair(m_package, m_arch)] = state;
        }
        m_package.clear();
        m_arch.clear();
        m_status.clear();
    }

    // dpkg names a package with its architecture where that is not the native one.
    QString displayName(const QByteArray &package, const QByteArray &arch) const
    {
        const QString name = QString::fromUtf8(package);
        return arch.isEmpty() || arch == "all" || arch == m_nativeArch
                   ? name
                   : name + QLatin1Char(':') + QString::fromUtf8(arch);
    }

    void settleNativeArch()
    {
        // The architecture of dpkg itself, else of the first record.
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            if (it.key().first == "dpkg") {
                m_nativeArch = it.key().second;
                return;
            }
        }
        m_nativeArch = m_firstArch;
    }

    QMap<QPair<QByteArray, QByteArray>, QByteArray> states; // by name and architecture

private:
    QByteArray m_package;
    QByteArray m_arch;
    QList<QByteArray> m_status;
    QByteArray m_firstArch;
    QByteArray m_nativeArch;
};

} // namespace

QList<DpkgAudit::Package> DpkgAuditReader::parse(const QList<QByteArray> &statusThenJournal)
{
    StatusCollector collector;
    for (const QByteArray &data : statusThenJournal) {
        // Each file on its own: a record does not go on into the next one.
        ControlParagraphReader reader(collector);
        reader.read(data.constData(), data.size());
    }
    collector.settleNativeArch();
    QList<DpkgAudit::Package> packages;
    for (auto it = collector.states.cbegin(); it != collector.states.cend(); ++it) {
        if (isUnfinished(it.value()) || it.value() == "reinstreq")
            packages.append({collector.displayName(it.key().first, it.key().second), QString::fromUtf8(it.value())});
    }
    std::stable_sort(packages.begin(), packages.end(),
                     [](const DpkgAudit::Package &a, const DpkgAudit::Package &b) { return a.name < b.name; });
    return packages;
}

DpkgAudit DpkgAuditReader::read(const SystemPaths &paths)
{
    DpkgAudit audit;
    if (LockHolder::find(paths).isHeld()) {
        audit.busy = true;
        return audit;
    }
    QList<QByteArray> files{QByteArray()};
    if (!RegularFile::read(paths.dpkgStatusFile, kMaxStatusSize, files.first(), audit.error))
        return audit;
    // dpkg's journal: records it wrote after the status file, in files named by their number.
    const QDir updates(QFileInfo(paths.dpkgStatusFile).dir().filePath(QStringLiteral("updates")));
    QList<QPair<qulonglong, QString>> records; // its number and its name
    for (const QString &name : updates.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qulonglong number = name.toULongLong(&isNumber);
        if (isNumber && name.at(0).isDigit())
            records.append(qMakePair(number, name));
    }
    std::sort(records.begin(), records.end());
    for (const auto &record : qAsConst(records)) {
        QByteArray data;
        QString ignored; // a record that cannot be read still says that dpkg stopped
        RegularFile::read(updates.filePath(record.second), kMaxStatusSize, data, ignored);
        files.append(data);
    }
    audit.journalPending = !records.isEmpty();
    audit.packages = parse(files);
    return audit;
}
