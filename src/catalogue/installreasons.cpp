// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/installreasons.h"

#include "dpkg/controlparagraphreader.h"
#include "io/aptconfiguration.h"
#include "io/regularfile.h"
#include "records/debianversion.h"
#include "text/logsignature.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <apt-pkg/configuration.h>

#include <algorithm>

namespace {

// Far beyond any real status file (some 10 MB with every Debian package installed).
constexpr qint64 kMaxStatusSize = Q_INT64_C(256) * 1024 * 1024;

// One alternative of a relation: "libc6 (>= 2.36)".
struct Relation
{
    QString name;
    QString op; // "<<", "<=", "=", ">=", ">>"; empty for any version
    // Empty exactly when op is empty, as the pattern in parseRelations() takes both or neither.
    QString version;
};
using Group = QVector<Relation>; // "a | b"

enum RelationKind { Needs, Suggests };

// One installed instance of a package (a name can be installed for two architectures).
struct Instance
{
    QString name;
    QString arch;
    QString version;
    // Not known from the status file: stays false until parse() looks the package up in the
    // extended states.
    bool automatic = false;
    bool held = false;
    // parse() widens this to packages not installed automatically and to those a neverAutoRemove
    // pattern matches; the marking there starts from these instances.
    bool root = false;    // Essential, Important or Protected: never removed automatically
    QVector<Group> needs; // Depends, Pre-Depends and Recommends
    // Held apart from needs because parse() always counts these for neededBy, but follows them for
    // autoremove only when the rules say that Recommends are important.
    QVector<Group> recommends;
    QVector<Group> suggests;
    // Flat, without groups: every package named in the field is provided, so there are no
    // alternatives to keep together.
    QVector<Relation> provides;
};

QString text(const char *data, qint64 length)
{
    return QString::fromUtf8(data, int(length));
}

// "a (>= 1) | b:any, c" as groups of alternatives, architecture qualifiers left out.
// Architecture lists ("[amd64]") belong to source packages, but cost nothing to drop.
QVector<Group> parseRelations(const QString &value)
{
    // "libc6 (>= 2.36), a:any | b" gives two groups: one with libc6, ">=" and "2.36", the other
    // with a and b, both with an empty op.
    QVector<Group> groups;
    static const QRegularExpression extras(QStringLiteral("\\[[^\\]]*\\]"));
    // The two-character operators stand before "<" and ">" in the alternation. Otherwise
    // "(<=2.36)" would be taken as "<" with the version "=2.36".
    static const QRegularExpression relation(
        QStringLiteral("^\\s*([^\\s(:]+)(?::\\S+)?\\s*(?:\\(\\s*(<<|<=|>=|>>|=|<|>)\\s*([^\\s)]+)\\s*\\))?\\s*$"));
    const QString plain = QString(value).remove(extras);
    for (const QString &part : plain.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Group group;
        for (const QString &alternative : part.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = relation.match(alternative);
            // Text that is no relation is dropped alone; the other alternatives of its group
            // remain.
            if (!match.hasMatch())
                continue;
            QString op = match.captured(2);
            // The old forms "<" and ">" mean "<=" and ">=".
            if (op == QLatin1String("<"))
                op = QStringLiteral("<=");
            else if (op == QLatin1String(">"))
                op = QStringLiteral(">=");
            group.append({match.captured(1), op, match.captured(3)});
        }
        // An empty group would be a need without any alternative, so a part with nothing readable
        // in it adds none.
        if (!group.isEmpty())
            groups.append(group);
    }
    return groups;
}

// Whether an installed or provided version meets the relation. The name is not compared here; the
// caller has matched it already.
bool satisfies(const Relation &wanted, const QString &version)
{
    if (wanted.op.isEmpty())
        return true;
    // A missing version meets only a relation that asks for none, which has been answered above.
    if (version.isEmpty())
        return false;
    // Negative when version is the older one: for "<< 2.0" and an installed 1.9 the order is below
    // zero, so the relation is met.
    const int order = DebianVersion::compare(version, wanted.version);
    if (wanted.op == QLatin1String("<<"))
        return order < 0;
    if (wanted.op == QLatin1String("<="))
        return order <= 0;
    if (wanted.op == QLatin1String("="))
        return order == 0;
    if (wanted.op == QLatin1String(">="))
        return order >= 0;
    // Only ">>" is left, since parseRelations() has turned "<" and ">" into "<=" and ">=".
    return order > 0;
}

// The paragraphs of the status file: the installed instances, held packages and those
// whose configuration is left.
class StatusHandler : public ControlParagraphReader::Handler
{
public:
    void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *, qint64) override
    {
        using R = ControlParagraphReader;
        // Forgets the previous relation field first. Without this the continuation lines of a
        // later field, such as a long description, would be appended to the last relation.
        m_lastField = nullptr;
        if (R::nameIs(name, nameLength, "Package")) {
            m_instance.name = text(value, valueLength);
        } else if (R::nameIs(name, nameLength, "Architecture")) {
            m_instance.arch = text(value, valueLength);
        } else if (R::nameIs(name, nameLength, "Version")) {
            m_instance.version = text(value, valueLength);
        } else if (R::nameIs(name, nameLength, "Status")) {
            // Three words, such as "install ok installed": what is wanted, the error flag and the
            // present state. take() uses the first and the third.
            m_status = text(value, valueLength).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (R::nameIs(name, nameLength, "Essential") || R::nameIs(name, nameLength, "Important")
                   || R::nameIs(name, nameLength, "Protected")) {
            // Any one of the three fields with "yes" is enough, and a later one with another value
            // does not take it back.
            m_instance.root = m_instance.root || text(value, valueLength).compare(QLatin1String("yes")) == 0;
        } else if (R::nameIs(name, nameLength, "Depends") || R::nameIs(name, nameLength, "Pre-Depends")) {
            startRelation(&m_needs, value, valueLength);
        } else if (R::nameIs(name, nameLength, "Recommends")) {
            startRelation(&m_recommends, value, valueLength);
        } else if (R::nameIs(name, nameLength, "Suggests")) {
            startRelation(&m_suggests, value, valueLength);
        } else if (R::nameIs(name, nameLength, "Provides")) {
            startRelation(&m_provides, value, valueLength);
        }
    }

    void continuation(const char *line, qint64 length) override
    {
        // A relation field may go on over several lines.
        if (m_lastField)
            m_lastField->append(QLatin1Char(' ') + text(line, length));
    }

    void paragraphEnd(bool broken) override
    {
        // A paragraph without a name or without a three-word status is passed over, as is a broken
        // one.
        if (!broken && !m_instance.name.isEmpty() && m_status.size() == 3)
            take();
        // Cleared after broken paragraphs too, or the next package would inherit fields that its
        // own paragraph does not set, such as root or the relations.
        m_instance = Instance();
        m_status.clear();
        m_needs.clear();
        m_recommends.clear();
        m_suggests.clear();
        m_provides.clear();
        m_lastField = nullptr;
    }

    QVector<Instance> installed;
    QHash<QString, QString> configFiles; // name -> version

private:
    // Depends and Pre-Depends go into one list.
    void startRelation(QString *field, const char *value, qint64 length)
    {
        // The comma keeps two fields apart as separate groups: Depends "a, b" followed by
        // Pre-Depends "c" becomes "a, b,c".
        if (!field->isEmpty())
            field->append(QLatin1Char(','));
        field->append(text(value, length));
        // Points at one of the handler's own strings, so that continuation() can go on with the
        // same field.
        m_lastField = field;
    }

    // Files the finished paragraph by its state. Relations are parsed only here, when their
    // continuation lines are all in and the package is known to count.
    void take()
    {
        const QString &state = m_status.at(2);
        // Such a package has no instance: it needs nothing and keeps nothing. The key is the name
        // alone, so a second architecture of the same name replaces the version.
        if (state == QLatin1String("config-files")) {
            configFiles.insert(m_instance.name, m_instance.version);
            return;
        }
        // All remaining states count as installed, also those of an interrupted installation such
        // as "unpacked" or "half-configured", so what these packages need is kept as well.
        if (state == QLatin1String("not-installed"))
            return;
        m_instance.held = m_status.at(0) == QLatin1String("hold");
        m_instance.needs = parseRelations(m_needs);
        m_instance.recommends = parseRelations(m_recommends);
        m_instance.suggests = parseRelations(m_suggests);
        for (const Group &group : parseRelations(m_provides))
            m_instance.provides += group;
        installed.append(m_instance);
    }

    Instance m_instance;
    QStringList m_status;
    QString m_needs;
    QString m_recommends;
    QString m_suggests;
    QString m_provides;
    QString *m_lastField = nullptr;
};

// APT's extended states: the architectures for which each package was installed automatically.
class ExtendedStatesHandler : public ControlParagraphReader::Handler
{
public:
    void field(const char *name, int nameLength, const char *value, qint64 valueLength, const char *, qint64) override
    {
        using R = ControlParagraphReader;
        if (R::nameIs(name, nameLength, "Package"))
            m_name = text(value, valueLength);
        else if (R::nameIs(name, nameLength, "Architecture"))
            m_arch = text(value, valueLength);
        else if (R::nameIs(name, nameLength, "Auto-Installed"))
            m_automatic = text(value, valueLength) == QLatin1String("1");
    }
    void continuation(const char *, qint64) override { }
    void paragraphEnd(bool broken) override
    {
        // Adds one architecture per paragraph: "foo" with "amd64" and "Auto-Installed: 1" puts
        // amd64 into the set of foo. Packages with another value get no entry and so count as
        // installed by the user.
        if (!broken && m_automatic && !m_name.isEmpty())
            automatic[m_name].insert(m_arch);
        m_name.clear();
        m_arch.clear();
        m_automatic = false;
    }

    QHash<QString, QSet<QString>> automatic;

private:
    QString m_name;
    QString m_arch;
    bool m_automatic = false;
};

} // namespace

// What is kept once computed: per name, in name order.
struct InstallReasons::Data
{
    // Sorted and without duplicates, which indexOf() relies on. The four vectors below run
    // parallel to it: position n in each belongs to names.at(n).
    QStringList names;
    QVector<bool> automatic;
    QVector<bool> held;
    QVector<bool> removable;
    QVector<QVector<int>> neededBy; // indices into names, in name order
    QStringList autoRemovable;
    QStringList heldNames;
    // Names here need not occur in names, which holds installed packages only.
    QHash<QString, QString> configFiles;
    QStringList configFileNames;

    // Binary search; -1 for a name that is not installed, which callers must test before they
    // index the vectors.
    int indexOf(const QString &name) const
    {
        const auto found = std::lower_bound(names.cbegin(), names.cend(), name);
        return found != names.cend() && *found == name ? int(found - names.cbegin()) : -1;
    }
};

InstallReasons::AutoRemoveRules InstallReasons::AutoRemoveRules::fromAptConfig(const QString &configFile)
{
    Configuration config;
    AptConfiguration::read(config, configFile);
    AutoRemoveRules rules;
    for (const std::string &pattern : config.FindVector("APT::NeverAutoRemove"))
        rules.neverAutoRemove.append(QString::fromStdString(pattern));
    // The second argument is the value used when the configuration does not set the option, so
    // Recommends and Suggests both keep packages by default.
    rules.recommendsImportant = config.FindB("APT::AutoRemove::RecommendsImportant", true);
    rules.suggestsImportant = config.FindB("APT::AutoRemove::SuggestsImportant", true);
    return rules;
}

// Starts with an empty Data rather than a null pointer, so the queries need no test: they answer
// false or an empty list.
InstallReasons::InstallReasons()
    : m_data(std::make_shared<Data>())
{
}

// Only an unreadable status file is a failure, told through error with an empty result. Trouble
// with the extended states is merely logged, and error stays untouched.
InstallReasons InstallReasons::read(const QString &statusFile, const QString &extendedStatesFile,
                                    const AutoRemoveRules &rules, QString *error)
{
    QByteArray status;
    QString failure;
    if (!RegularFile::read(statusFile, kMaxStatusSize, status, failure)) {
        if (error)
            *error = failure;
        return InstallReasons();
    }
    // With this left empty parse() finds no automatic package. Every instance is then a root, and
    // nothing is offered for removal.
    QByteArray extendedStates;
    // Without the file APT knows of no package that it installed automatically.
    if (QFile::exists(extendedStatesFile)
        && !RegularFile::read(extendedStatesFile, kMaxStatusSize, extendedStates, failure))
        qDebug() << AM_SIGNATURE << extendedStatesFile << failure;
    return parse(status, extendedStates, rules);
}

// Works like a mark-and-sweep collector: picks the roots, links each instance to those it keeps,
// marks all that can be reached from the roots, and takes the rest as removable. This runs on
// instances, since architectures differ; the results are then folded into one row per name.
InstallReasons InstallReasons::parse(const QByteArray &status, const QByteArray &extendedStates,
                                     const AutoRemoveRules &rules)
{
    StatusHandler statusHandler;
    ControlParagraphReader(statusHandler).read(status.constData(), status.size());
    ExtendedStatesHandler statesHandler;
    ControlParagraphReader(statesHandler).read(extendedStates.constData(), extendedStates.size());

    // The vector neither grows nor is reordered from here on, so an index into it identifies an
    // instance throughout the function.
    QVector<Instance> &instances = statusHandler.installed;
    // Compiled once for all packages. A pattern matches anywhere in the name unless it is
    // anchored: "foo" would keep "libfoo1" too.
    QVector<QRegularExpression> kept;
    for (const QString &pattern : rules.neverAutoRemove)
        kept.append(QRegularExpression(pattern));
    // Multi-hashes, because a name can be installed for two architectures and several packages can
    // provide the same name.
    QMultiHash<QString, int> byName;
    QMultiHash<QString, int> providers;
    for (int i = 0; i < instances.size(); ++i) {
        Instance &instance = instances[i];
        const QSet<QString> archs = statesHandler.automatic.value(instance.name);
        // APT keeps an "all" package under the machine's own architecture.
        instance.automatic =
            archs.contains(instance.arch) || (instance.arch == QLatin1String("all") && !archs.isEmpty());
        // Needs automatic from just above: whatever the user installed is a root, and an automatic
        // package becomes one only by its own flag or by a pattern.
        instance.root = instance.root || !instance.automatic
                        || std::any_of(kept.cbegin(), kept.cend(), [&instance](const QRegularExpression &pattern) {
                               return pattern.match(instance.name).hasMatch();
                           });
        byName.insert(instance.name, i);
        for (const Relation &provided : qAsConst(instance.provides))
            providers.insert(provided.name, i);
    }

    // Every installed instance that meets a relation, by name or by what it provides. As
    // APT marks, each alternative counts, not only the first that is met.
    const auto meeting = [&](const Relation &wanted, const std::function<void(int)> &take) {
        // Entries with equal keys lie next to each other in the hash, so the walk ends at the
        // first other key.
        for (auto it = byName.constFind(wanted.name); it != byName.cend() && it.key() == wanted.name; ++it) {
            if (satisfies(wanted, instances.at(it.value()).version))
                take(it.value());
        }
        for (auto it = providers.constFind(wanted.name); it != providers.cend() && it.key() == wanted.name; ++it) {
            for (const Relation &provided : instances.at(it.value()).provides) {
                // A versioned relation is met only by a versioned Provides.
                if (provided.name == wanted.name
                    && (wanted.op.isEmpty() || (!provided.version.isEmpty() && satisfies(wanted, provided.version)))) {
                    take(it.value());
                    // One match is enough for this entry, even when the package provides the name
                    // in several versions.
                    break;
                }
            }
        }
    };

    // The two run in opposite directions: if a depends on b, neededBy of b gets a, and keeps of a
    // gets b.
    QVector<QSet<int>> neededBy(instances.size());
    QVector<QVector<int>> keeps(instances.size()); // what autoremove follows from each
    for (int i = 0; i < instances.size(); ++i) {
        const Instance &instance = instances.at(i);
        const auto need = [&](int target) {
            // A package can meet its own relation through its Provides; it must not be listed as
            // needed by itself.
            if (target != i) {
                neededBy[target].insert(i);
                keeps[i].append(target);
            }
        };
        for (const QVector<Group> *groups : {&instance.needs, &instance.recommends}) {
            for (const Group &group : *groups) {
                for (const Relation &alternative : group)
                    meeting(alternative, need);
            }
        }
        const auto keep = [&](int target) { keeps[i].append(target); };
        // The loop above has put Recommends into both tables. keeps is emptied and filled again
        // from needs alone, while neededBy still tells of the recommending packages.
        if (!rules.recommendsImportant) {
            // Recommends name a package's needs for the pane, not for autoremove.
            keeps[i].clear();
            for (const Group &group : instance.needs) {
                for (const Relation &alternative : group)
                    meeting(alternative, keep);
            }
        }
        // Has to follow the clear() above, which would drop these links. Suggests go into keeps
        // only, so a package can be kept from removal while neededBy() names nobody.
        if (rules.suggestsImportant) {
            for (const Group &group : instance.suggests) {
                for (const Relation &alternative : group)
                    meeting(alternative, keep);
            }
        }
    }

    // Marks whatever the roots reach. If root a needs b and b needs c, all three are marked; d and
    // e that need only each other stay unmarked and are removable, though each is needed by the
    // other.
    QVector<bool> marked(instances.size(), false);
    QVector<int> pending;
    for (int i = 0; i < instances.size(); ++i) {
        if (instances.at(i).root) {
            marked[i] = true;
            pending.append(i);
        }
    }
    while (!pending.isEmpty()) {
        const int from = pending.takeLast();
        for (int target : qAsConst(keeps.at(from))) {
            if (!marked.at(target)) {
                // Marked when queued, not when taken out, so an instance is queued at most once
                // and the loop ends even with circular dependencies.
                marked[target] = true;
                pending.append(target);
            }
        }
    }

    auto data = std::make_shared<Data>();
    for (const Instance &instance : qAsConst(instances))
        data->names.append(instance.name);
    std::sort(data->names.begin(), data->names.end());
    data->names.erase(std::unique(data->names.begin(), data->names.end()), data->names.end());
    const int count = data->names.size();
    // The starting values leave the folding below unaffected: true for the two joined with "and",
    // false for held, joined with "or".
    data->automatic.fill(true, count);
    data->held.fill(false, count);
    data->removable.fill(true, count);
    data->neededBy.resize(count);
    QVector<int> nameOf(instances.size());
    for (int i = 0; i < instances.size(); ++i)
        nameOf[i] = data->indexOf(instances.at(i).name);
    // A name installed for two architectures is automatic, removable, only as both are.
    for (int i = 0; i < instances.size(); ++i) {
        // Example: a library is automatic for amd64 and chosen by the user for i386. Its row gets
        // automatic false and removable false, as the i386 instance is a root; a hold on either
        // one would set held.
        const int n = nameOf.at(i);
        data->automatic[n] = data->automatic.at(n) && instances.at(i).automatic;
        data->held[n] = data->held.at(n) || instances.at(i).held;
        data->removable[n] = data->removable.at(n) && !marked.at(i);
        for (int by : qAsConst(neededBy.at(i))) {
            // Leaves out the other architecture of the same package, which would show the package
            // as needed by itself.
            if (nameOf.at(by) != n)
                data->neededBy[n].append(nameOf.at(by));
        }
    }
    for (int n = 0; n < count; ++n) {
        QVector<int> &by = data->neededBy[n];
        // The same name comes up twice when both its architectures need this package. Since names
        // is sorted, sorting the indices puts them in name order too.
        std::sort(by.begin(), by.end());
        by.erase(std::unique(by.begin(), by.end()), by.end());
        by.squeeze();
        if (data->removable.at(n))
            data->autoRemovable.append(data->names.at(n));
        if (data->held.at(n))
            data->heldNames.append(data->names.at(n));
    }
    data->configFiles = std::move(statusHandler.configFiles);
    // Taken from data, as the handler's hash has just been moved away. A hash has no order, hence
    // the sort, which leftoverApps() passes on to its bare records.
    data->configFileNames = data->configFiles.keys();
    std::sort(data->configFileNames.begin(), data->configFileNames.end());
    InstallReasons reasons;
    reasons.m_data = std::move(data);
    return reasons;
}

bool InstallReasons::isEmpty() const
{
    return m_data->names.isEmpty() && m_data->configFileNames.isEmpty();
}

// False for a package of which only the configuration is left; hasConfigFilesLeft() answers for
// those.
bool InstallReasons::isInstalled(const QString &name) const
{
    return m_data->indexOf(name) >= 0;
}

bool InstallReasons::isAutomatic(const QString &name) const
{
    const int n = m_data->indexOf(name);
    return n >= 0 && m_data->automatic.at(n);
}

bool InstallReasons::isHeld(const QString &name) const
{
    const int n = m_data->indexOf(name);
    return n >= 0 && m_data->held.at(n);
}

// False also for a name that is not installed, so false alone does not mean that something needs
// the package.
bool InstallReasons::isAutoRemovable(const QString &name) const
{
    const int n = m_data->indexOf(name);
    return n >= 0 && m_data->removable.at(n);
}

// In name order and without duplicates. Counts Depends, Pre-Depends and Recommends, also when met
// through a provided name, but not Suggests.
QStringList InstallReasons::neededBy(const QString &name) const
{
    const int n = m_data->indexOf(name);
    QStringList names;
    if (n < 0)
        return names;
    for (int by : m_data->neededBy.at(n))
        names.append(m_data->names.at(by));
    return names;
}

QStringList InstallReasons::autoRemovable() const
{
    return m_data->autoRemovable;
}

QStringList InstallReasons::held() const
{
    return m_data->heldNames;
}

QStringList InstallReasons::configFilesLeft() const
{
    return m_data->configFileNames;
}

// Picks removable and removed-but-configured packages out of apps, then adds those with
// configuration left that apps does not supply. Expects apps sorted by pkgName: the picked ones
// keep their order, and the search for the insertion place below depends on it.
QList<AM::AppInfo> InstallReasons::leftoverApps(const QList<AM::AppInfo> &apps) const
{
    QList<AM::AppInfo> leftovers;
    QSet<QString> found;
    for (const AM::AppInfo &app : apps) {
        const bool removedWithConfiguration = !app.isInstalled && hasConfigFilesLeft(app.pkgName);
        if ((app.isInstalled && isAutoRemovable(app.pkgName)) || removedWithConfiguration) {
            leftovers.append(app);
            found.insert(app.pkgName);
        }
    }
    for (const QString &name : m_data->configFileNames) {
        if (found.contains(name))
            continue;
        // A record with nothing but the name, for a package such as one that no repository offers
        // any longer.
        AM::AppInfo bare;
        bare.pkgName = name;
        // The first place whose name is not smaller: "b" goes between "a" and "d", so the list
        // stays sorted for the next insertion.
        const auto at = std::lower_bound(leftovers.begin(), leftovers.end(), name,
                                         [](const AM::AppInfo &app, const QString &key) { return app.pkgName < key; });
        leftovers.insert(at, bare);
    }
    return leftovers;
}

bool InstallReasons::hasConfigFilesLeft(const QString &name) const
{
    return m_data->configFiles.contains(name);
}

// An empty string when no configuration is left under this name.
QString InstallReasons::configFilesVersion(const QString &name) const
{
    return m_data->configFiles.value(name);
}
