// SPDX-License-Identifier: GPL-3.0-or-later
#include "controlrecordparser.h"

#include "textlines.h"

#include <QIODevice>
#include <QUrl>

#include <utility>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Turns Debian control paragraphs, from memory or from a device, into package records that go one
// at a time to a sink. A Reader cuts the bytes into lines, finds the field a line carries and
// stores its value in the current record, which a blank line or the end of the input completes.
// Device input comes in blocks, and the bytes of an unfinished line are carried over to the next
// block. Separate helpers derive the repository and the suite from the name of an APT list file.
enum class Field {
    Package,
    InstalledSize,
    Maintainer,
    Architecture,
    Version,
    Depends,
    Filename,
    Size,
    Description,
    Homepage,
    Sha256,
    Status,
    Priority,
    Essential,
};

struct Key
{
    Field field;
    int length; // of the key with its colon and blank
};

// N counts the literal's closing zero, so N - 1 characters are compared: 6 for "Size: ". The
// length is tested first, which keeps memcmp from reading past a short line.
template<int N> bool startsWith(const char *line, qint64 length, const char (&key)[N])
{
    return length >= N - 1 && std::memcmp(line, key, N - 1) == 0;
}

// Keys are matched with their case, their colon and one blank. Most lines of a package
// list carry fields that are not read, so the first letter sorts out the few candidates.
bool matchKey(const char *line, qint64 length, Key &key)
{
#define AM_KEY(text, id)                                                                                               \
    if (startsWith(line, length, text)) {                                                                              \
        key = {id, int(sizeof(text) - 1)};                                                                             \
        return true;                                                                                                   \
    }
    // Reads the first character unchecked, so the line must not be empty; Reader::line handles
    // empty lines before it calls this.
    switch (line[0]) {
    case 'A':
        AM_KEY("Architecture: ", Field::Architecture)
        break;
    case 'D':
        AM_KEY("Depends: ", Field::Depends)
        AM_KEY("Description: ", Field::Description)
        break;
    case 'E':
        AM_KEY("Essential: ", Field::Essential)
        break;
    case 'F':
        AM_KEY("Filename: ", Field::Filename)
        break;
    case 'H':
        AM_KEY("Homepage: ", Field::Homepage)
        break;
    case 'I':
        AM_KEY("Installed-Size: ", Field::InstalledSize)
        break;
    case 'M':
        AM_KEY("Maintainer: ", Field::Maintainer)
        break;
    case 'P':
        AM_KEY("Package: ", Field::Package)
        AM_KEY("Priority: ", Field::Priority)
        break;
    case 'S':
        AM_KEY("Size: ", Field::Size)
        AM_KEY("SHA256: ", Field::Sha256)
        AM_KEY("Status: ", Field::Status)
        break;
    case 'V':
        AM_KEY("Version: ", Field::Version)
        break;
    default:
        break;
    }
#undef AM_KEY
    return false;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number as QString::toLongLong reads it (blanks around it, a sign); 0 when
// the text is no number or does not fit 64 bits.
qint64 toNumber(const char *text, qint64 length)
{
    const char *pos = text;
    const char *end = text + length;
    while (pos < end && isBlank(*pos))
        ++pos;
    while (end > pos && isBlank(end[-1]))
        --end;
    bool negative = false;
    if (pos < end && (*pos == '+' || *pos == '-'))
        negative = *pos++ == '-';
    if (pos == end)
        return 0;
    quint64 value = 0;
    // The magnitude of the smallest qint64 is one more than that of the largest, so a negative
    // number may go one further.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; pos < end; ++pos) {
        if (*pos < '0' || *pos > '9')
            return 0;
        const unsigned digit = unsigned(*pos - '0');
        // Tested before multiplying, so that value never passes the limit. With limit
        // 9223372036854775807 and value 922337203685477580, a digit 7 gives (limit - 7) / 10 =
        // 922337203685477580 and is taken; a digit 8 gives 922337203685477579 and the result is 0.
        if (value > (limit - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // Negated while still unsigned, because the magnitude of the smallest qint64 does not fit a
    // qint64.
    return negative ? qint64(0 - value) : qint64(value);
}

// prefix + text + suffix in one allocation where the text is plain ASCII, as most values are.
QString toText(const char *text, qint64 length, const QString &prefix = QString(), QLatin1String suffix = {})
{
    if (prefix.isEmpty() && suffix.size() == 0)
        return TextLines::decode(text, length);
    if (!TextLines::isAscii(text, length))
        return prefix + QString::fromUtf8(text, int(length)) + suffix;
    QString result;
    result.reserve(prefix.size() + int(length) + suffix.size());
    result.append(prefix);
    result.append(QLatin1String(text, int(length)));
    result.append(suffix);
    return result;
}

// Neighbouring records (the binaries of one source package) often repeat a value; they
// then share one string instead of each holding a copy.
class RepeatedText
{
public:
    QString get(const char *text, qint64 length)
    {
        // A forgotten slot has length -1, which no value has, so its stale pointer never reaches
        // memcmp.
        for (Slot &slot : m_slots) {
            if (slot.length == length && std::memcmp(slot.text, text, size_t(length)) == 0)
                return slot.value;
        }
        // The slots are refilled in turn and a hit does not change the turn: after A, B, A, a new
        // C replaces A.
        Slot &oldest = m_slots[m_next];
        m_next = 1 - m_next;
        oldest.text = text;
        oldest.length = length;
        oldest.value = toText(text, length);
        return oldest.value;
    }

    // The texts compared against are about to move.
    void forget()
    {
        for (Slot &slot : m_slots)
            slot.length = -1;
    }

private:
    struct Slot
    {
        // Points into the caller's buffer, not at a copy, so it holds only until forget() is
        // called.
        const char *text = nullptr;
        qint64 length = -1;
        QString value;
    };
    Slot m_slots[2];
    int m_next = 0;
};

// dpkg's "want flag state": the package is on the disk unless its state says otherwise.
bool statesInstalled(const char *text, qint64 length)
{
    // The third word is the state: "install ok installed" counts as installed, "deinstall ok
    // config-files" does not. A value with fewer than three words counts as installed.
    const QList<QByteArray> words = QByteArray::fromRawData(text, int(length)).split(' ');
    if (words.size() < 3)
        return true;
    const QByteArray &state = words.at(2);
    return state != "not-installed" && state != "config-files";
}

class Reader
{
public:
    Reader(const QString &repositoryUrl, const ControlRecordParser::Sink &sink)
        : m_urlPrefix(repositoryUrl + QLatin1Char('/'))
        , m_sink(sink)
    {
    }

    // Reads the complete lines of data and returns how many bytes they took; at the end
    // of the input a last line without line feed counts too.
    qint64 lines(const char *data, qint64 size, bool atEnd)
    {
        const char *pos = data;
        const char *const end = data + size;
        while (pos < end) {
            // Without a line feed the rest may be half a line, so it stays unread until the caller
            // brings more data or says that the input has ended.
            const char *newline = static_cast<const char *>(std::memchr(pos, '\n', size_t(end - pos)));
            if (!newline && !atEnd)
                break;
            const char *lineEnd = newline ? newline : end;
            // Drops the carriage return of a CRLF ending, so that a line holding nothing else
            // still counts as blank and ends the record.
            const char *textEnd = (lineEnd > pos && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
            line(pos, textEnd - pos);
            pos = newline ? newline + 1 : end;
        }
        // The caller may move or resize its buffer after this returns, so no slot may go on
        // pointing into it.
        forgetRepeats();
        return pos - data;
    }

    void endRecord()
    {
        // A blank line after a blank line, or a paragraph without a name, is no package.
        if (m_installed && !m_record.pkgName.isEmpty())
            m_sink(m_record);
        // The sink may have emptied the record, and a skipped one still holds its fields, so each
        // paragraph starts from a fresh record. Installed is the default because the paragraphs of
        // a repository's list have no Status field.
        m_record = AM::PkgInfo();
        m_inDescription = false;
        m_installed = true;
    }

private:
    void forgetRepeats()
    {
        m_maintainer.forget();
        m_arch.forget();
        m_priority.forget();
        m_version.forget();
        m_homepage.forget();
    }

    void line(const char *text, qint64 length)
    {
        if (length == 0) {
            endRecord();
            return;
        }
        if (text[0] == ' ') {
            // The leading blank is kept and no line feed is added: "Description: Editor" followed
            // by " Small" and " Fast" becomes "Editor", a line feed, then " Small Fast".
            if (m_inDescription)
                m_record.description += toText(text, length);
            return;
        }
        // Any field line ends the description: the continuation lines of a later
        // multi-line field (Tag, Conffiles) are not part of it.
        m_inDescription = false;
        Key key;
        if (matchKey(text, length, key))
            store(key.field, text + key.length, length - key.length);
    }

    void store(Field field, const char *value, qint64 length)
    {
        switch (field) {
        case Field::Package:
            m_record.pkgName = toText(value, length);
            break;
        case Field::InstalledSize:
            m_record.installedSize = toNumber(value, length);
            break;
        case Field::Maintainer:
            m_record.maintainer = m_maintainer.get(value, length);
            break;
        case Field::Architecture:
            m_record.arch = m_arch.get(value, length);
            break;
        case Field::Version:
            m_record.version = m_version.get(value, length);
            break;
        case Field::Depends:
            m_record.depends = toText(value, length);
            break;
        case Field::Filename:
            // Filename is relative to the repository, so pool/a.deb becomes the repository URL, a
            // slash and pool/a.deb.
            m_record.downloadUrl = toText(value, length, m_urlPrefix);
            break;
        case Field::Size:
            m_record.pkgSize = toNumber(value, length);
            break;
        case Field::Description:
            m_record.description = toText(value, length, QString(), QLatin1String("\n"));
            m_inDescription = true;
            break;
        case Field::Homepage:
            m_record.homepage = m_homepage.get(value, length);
            break;
        case Field::Sha256:
            m_record.sha256 = toText(value, length);
            break;
        case Field::Status:
            // Only noted here, since the fields of a paragraph may come in any order; endRecord
            // decides with it.
            m_installed = statesInstalled(value, length);
            break;
        case Field::Priority:
            m_record.priority = m_priority.get(value, length);
            break;
        case Field::Essential:
            m_record.essential = length == 3 && std::memcmp(value, "yes", 3) == 0;
            break;
        }
    }

    const QString m_urlPrefix;
    // A reference, so the sink must outlive the Reader.
    const ControlRecordParser::Sink &m_sink;
    AM::PkgInfo m_record;
    bool m_inDescription = false;
    bool m_installed = true;
    RepeatedText m_maintainer;
    RepeatedText m_arch;
    RepeatedText m_priority;
    RepeatedText m_version;
    RepeatedText m_homepage;
};

} // namespace

void ControlRecordParser::parse(const char *data, qint64 size, const QString &repositoryUrl, const Sink &sink)
{
    Reader reader(repositoryUrl, sink);
    reader.lines(data, size, true);
    // The last paragraph need not be followed by a blank line; if it was, the record is empty by
    // now and nothing is handed over.
    reader.endRecord();
}

void ControlRecordParser::parse(QIODevice &device, const QString &repositoryUrl, const Sink &sink, qint64 blockSize)
{
    // Block by block: a package list runs to tens of megabytes, and one block stays in the cache.
    blockSize = qMax<qint64>(blockSize, 1);
    Reader reader(repositoryUrl, sink);
    QByteArray buffer;
    qint64 kept = 0;
    for (;;) {
        // Grows only when a carried-over piece leaves less than a block free. With blocks of 8,
        // "Package: vim" and its line feed first yield "Package:", of which 0 bytes are used and 8
        // kept; the buffer grows to 16, the next read adds 5, and all 13 are used.
        if (buffer.size() < kept + blockSize)
            buffer.resize(int(kept + blockSize));
        const qint64 got = device.read(buffer.data() + kept, blockSize);
        // A failed read (-1) ends the input just as 0 bytes do; whatever was kept is then read as
        // the last line.
        const bool atEnd = got <= 0;
        const qint64 filled = kept + qMax<qint64>(got, 0);
        const qint64 used = reader.lines(buffer.constData(), filled, atEnd);
        kept = filled - used;
        if (atEnd)
            break;
        // Moves the unfinished line to the front, where the next read continues it; the two ranges
        // can overlap, hence memmove.
        std::memmove(buffer.data(), buffer.constData() + used, size_t(kept));
    }
    reader.endRecord();
}

QList<AM::PkgInfo> ControlRecordParser::parse(const QByteArray &data, const QString &repositoryUrl)
{
    QList<AM::PkgInfo> records;
    parse(data.constData(), data.size(), repositoryUrl, appendTo(records));
    return records;
}

QList<AM::PkgInfo> ControlRecordParser::parse(QIODevice &device, const QString &repositoryUrl)
{
    QList<AM::PkgInfo> records;
    parse(device, repositoryUrl, appendTo(records));
    return records;
}

ControlRecordParser::Sink ControlRecordParser::appendTo(QList<AM::PkgInfo> &records)
{
    // Holds the list by reference, so the list must outlive the sink. Swapping with a new empty
    // entry hands the strings over without copying the record.
    return [&records](AM::PkgInfo &record) {
        records.append(AM::PkgInfo());
        std::swap(records.last(), record);
    };
}

QString ControlRecordParser::repositoryKey(const QString &listPath)
{
    static const QString suffix = QStringLiteral("_Packages");
    if (!listPath.endsWith(suffix))
        return QString();
    const QString stem = listPath.left(listPath.size() - suffix.size());
    const QString name = stem.mid(stem.lastIndexOf(QLatin1Char('/')) + 1);
    // For host_debian_dists_stable_main_binary-amd64_Packages this leaves host_debian, and the key
    // becomes host/debian. A name without "_dists" is used whole, less its suffix.
    QString key = name.section(QLatin1String("_dists"), 0, 0);
    return key.replace(QLatin1Char('_'), QLatin1Char('/'));
}

QString ControlRecordParser::suiteOf(const QString &listPath)
{
    static const QString suffix = QStringLiteral("_Packages");
    static const QString dists = QStringLiteral("_dists_");
    if (!listPath.endsWith(suffix))
        return QString();
    const QString name = listPath.mid(listPath.lastIndexOf(QLatin1Char('/')) + 1);
    const int start = name.indexOf(dists);
    if (start < 0)
        return QString();
    const int from = start + dists.size();
    // The suite ends at the next underscore: "_dists_stable_main" gives "stable". An underscore
    // within the suite is still escaped here, so it does not cut the name short.
    const int end = name.indexOf(QLatin1Char('_'), from);
    // APT escapes the URI's characters in the name ("_" as "%5f"), and "/" is "_".
    return QUrl::fromPercentEncoding(name.mid(from, end < 0 ? -1 : end - from).toUtf8());
}

QString ControlRecordParser::repositoryUrl(const QString &listPath, const QStringList &sourceUrls)
{
    const QString key = repositoryKey(listPath);
    for (const QString &url : sourceUrls) {
        // The file name carries no scheme, so the key is looked for anywhere in the URL. The first
        // match is returned, which makes the order of sourceUrls count when several contain the
        // key.
        if (url.contains(key))
            return url;
    }
    return QString();
}
