// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpkg/debfileinfo.h"

#include "dpkg/controlparagraph.h"
#include "io/decompressingdevice.h"
#include "io/processrunner.h"
#include "io/regularfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Reads a Debian package file's control data without running dpkg and turns it into plain fields
// or a problem with a detail. Control passes down one layer at a time: readFrom() walks the ar
// members to the control member, readControlTar() walks the unpacked tar to the control file, and
// readControlFile() fills the fields. Each layer returns at the first problem it sets. The devices
// are read forwards only, so each step must consume exactly its bytes, padding included, for the
// next header to line up. checkArchitecture() is meant for after reading, and problemText() words
// the outcome.
constexpr int kArHeaderSize = 60;
constexpr int kTarBlock = 512;
constexpr qint64 kMaxDebianBinaryBytes = 4096;

struct ArMember
{
    QByteArray name;
    qint64 size = -1;
};

enum class HeaderRead { Ok, End, Damaged };

// Up to size bytes; fewer only where the device ends.
QByteArray readUpTo(QIODevice &device, qint64 size)
{
    QByteArray data;
    while (data.size() < size) {
        // At most 64 KiB is asked for at a time, so memory grows with the data that really arrives
        // and not with the size a header claims. An empty piece means the end or a read error;
        // callers see either as a short result.
        const QByteArray piece = device.read(qMin<qint64>(size - data.size(), 1 << 16));
        if (piece.isEmpty())
            break;
        data += piece;
    }
    return data;
}

// Passes over size bytes; false where the device ends first.
bool skip(QIODevice &device, qint64 size)
{
    char buffer[1 << 14];
    while (size > 0) {
        // Reading instead of seeking also works on a decompressing device, which has to unpack the
        // bytes to get past them.
        const qint64 got = device.read(buffer, qMin<qint64>(size, sizeof buffer));
        if (got <= 0)
            return false;
        size -= got;
    }
    return true;
}

// "name/           " with date, owner, group, mode, size (decimal) and "`\n".
HeaderRead readArHeader(QIODevice &device, ArMember &member)
{
    const QByteArray header = readUpTo(device, kArHeaderSize);
    if (header.isEmpty())
        return HeaderRead::End;
    // The two end bytes are the only fixed mark in an ar header, so they also show that the
    // previous member's size led to the right place.
    if (header.size() != kArHeaderSize || header.mid(58, 2) != "`\n")
        return HeaderRead::Damaged;
    // The name takes 16 bytes, padded with blanks; some ar writers end it with "/", so
    // "debian-binary/  " and "debian-binary   " both give "debian-binary".
    member.name = header.left(16).trimmed();
    if (member.name.endsWith('/'))
        member.name.chop(1);
    bool ok = false;
    member.size = header.mid(48, 10).trimmed().toLongLong(&ok);
    return ok && member.size >= 0 ? HeaderRead::Ok : HeaderRead::Damaged;
}

// A tar header's number: octal digits, or GNU's base-256 form for large values; -1 for none.
qint64 tarNumber(const char *field, int length)
{
    // Checked before each step, so the value cannot overflow: at most 2^54 goes into the shift by
    // 8 bits, which gives less than 2^63.
    constexpr qint64 kLimit = qint64(1) << 54;
    qint64 value = 0;
    // The top bit of the first byte marks the base-256 form; the number is read from the bytes
    // after it, highest first.
    if (static_cast<unsigned char>(field[0]) & 0x80) {
        for (int i = 1; i < length; ++i) {
            if (value > kLimit)
                return -1;
            value = (value << 8) | static_cast<unsigned char>(field[i]);
        }
        return value;
    }
    bool any = false;
    for (int i = 0; i < length; ++i) {
        const char c = field[i];
        if (c == ' ' && !any)
            continue;
        // A NUL or a blank after the digits ends the number. "0001750" followed by NUL gives 1,
        // 15, 125 and then 1000.
        if (c < '0' || c > '7')
            break;
        if (value > kLimit)
            return -1;
        value = value * 8 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

// The checksum adds up the header's bytes with its own field counted as blanks.
bool tarChecksumMatches(const QByteArray &header)
{
    // A field without digits gives -1, which no sum of bytes can equal, so it fails the comparison
    // as well.
    const qint64 stored = tarNumber(header.constData() + 148, 8);
    qint64 sum = 0;
    // The bytes must be added as unsigned: a name with bytes above 127 would otherwise lower the
    // sum where char is signed.
    for (int i = 0; i < kTarBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header.at(i));
    return stored == sum;
}

// A NUL-ended field of a tar header.
QByteArray tarString(const QByteArray &header, int offset, int length)
{
    const QByteArray field = header.mid(offset, length);
    const int nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

QString fieldText(const ControlParagraph &paragraph, const QByteArray &name)
{
    return QString::fromUtf8(paragraph.value(name));
}

// The field's value with its continuation lines as written, without the blank after the colon.
QString wholeField(const ControlParagraph &paragraph, const QByteArray &name)
{
    // value() has only the first line, so the whole text is taken here. "Depends: a,\n b\n"
    // becomes "a,\n b": the inner line feed and the blank after it stay. The first field of that
    // name counts.
    for (const ControlParagraph::Field &field : paragraph.fields()) {
        if (field.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray lines = field.text.mid(field.text.indexOf(':') + 1);
        while (lines.startsWith(' ') || lines.startsWith('\t'))
            lines.remove(0, 1);
        while (lines.endsWith('\n'))
            lines.chop(1);
        return QString::fromUtf8(lines);
    }
    return QString();
}

} // namespace

DebFileInfo DebFileInfo::read(const QString &path)
{
    DebFileInfo info;
    info.path = path;
    QFile file;
    QString error;
    // A relative path is refused before anything is opened, as its meaning would depend on the
    // working directory.
    if (!QFileInfo(path).isAbsolute())
        info.setProblem(Problem::Unreadable, DebFileInfo::tr("the path is not absolute"));
    else if (!RegularFile::open(file, path, error))
        info.setProblem(Problem::Unreadable, error);
    else
        info.readFrom(file);
    return info;
}

DebFileInfo DebFileInfo::parse(const QByteArray &data)
{
    // path stays empty here, so problemText() speaks of "The file".
    DebFileInfo info;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    info.readFrom(buffer);
    return info;
}

void DebFileInfo::readFrom(QIODevice &device)
{
    if (readUpTo(device, 8) != "!<arch>\n") {
        setProblem(Problem::NotAPackage, QString());
        return;
    }
    ArMember member;
    HeaderRead header = readArHeader(device, member);
    if (header == HeaderRead::End) {
        setProblem(Problem::Damaged, tr("it ends after its first line"));
        return;
    }
    if (header == HeaderRead::Damaged) {
        setProblem(Problem::Damaged, tr("a member header of its archive is broken"));
        return;
    }
    // Any ar archive starts so; a Debian package's first member names its format.
    if (member.name != "debian-binary" || member.size > kMaxDebianBinaryBytes) {
        setProblem(Problem::NotAPackage, QString());
        return;
    }
    // Ar members start at even offsets, so an odd size is followed by one padding byte: a member
    // of 5 bytes takes 6. Only the member's own bytes are required below, which lets a missing
    // final padding byte pass.
    const QByteArray format = readUpTo(device, member.size + member.size % 2);
    if (format.size() < member.size) {
        setProblem(Problem::Damaged, tr("it is cut short"));
        return;
    }
    if (!format.startsWith("2.")) {
        setProblem(Problem::NotAPackage,
                   tr("package format %1").arg(QString::fromUtf8(format.left(int(member.size)).trimmed())));
        return;
    }
    // Members whose names start with "_" may come between; the control member is next.
    while ((header = readArHeader(device, member)) == HeaderRead::Ok && member.name.startsWith('_')) {
        if (!skip(device, member.size + member.size % 2)) {
            setProblem(Problem::Damaged, tr("it is cut short"));
            return;
        }
    }
    if (header == HeaderRead::Damaged) {
        setProblem(Problem::Damaged, tr("a member header of its archive is broken"));
        return;
    }
    if (header == HeaderRead::End || !member.name.startsWith("control.tar")) {
        setProblem(Problem::NoControl, QString());
        return;
    }
    DecompressingDevice::Format compression = DecompressingDevice::Format::Plain;
    if (member.name == "control.tar.gz")
        compression = DecompressingDevice::Format::Gzip;
    else if (member.name == "control.tar.xz")
        compression = DecompressingDevice::Format::Xz;
    else if (member.name == "control.tar.zst")
        compression = DecompressingDevice::Format::Zstd;
    else if (member.name != "control.tar") {
        setProblem(
            Problem::Damaged,
            tr("its control member %1 is compressed in a way dpkg does not read").arg(QString::fromUtf8(member.name)));
        return;
    }
    // Bounds the packed bytes held in memory; readControlTar() bounds the unpacked ones
    // separately, since a small member can unpack to a great deal.
    if (member.size > DebFileInfo::maxControlMemberBytes) {
        setProblem(Problem::Damaged, tr("its control member is far larger than any package's"));
        return;
    }
    QByteArray controlMember = readUpTo(device, member.size);
    if (controlMember.size() < member.size) {
        setProblem(Problem::Damaged, tr("it is cut short"));
        return;
    }
    // The buffer points at controlMember and tar reads from the buffer, so they are declared in
    // this order and destroyed in reverse.
    QBuffer memberBuffer(&controlMember);
    memberBuffer.open(QIODevice::ReadOnly);
    DecompressingDevice tar(&memberBuffer, compression);
    tar.open(QIODevice::ReadOnly);
    readControlTar(tar);
}

void DebFileInfo::readControlTar(DecompressingDevice &tar)
{
    qint64 consumed = 0;
    for (;;) {
        const QByteArray header = readUpTo(tar, kTarBlock);
        // Asked before the header is judged, because corrupt compressed data also shows up as a
        // short read and would be reported as a cut.
        if (tar.isDamaged()) {
            setProblem(Problem::Damaged, tr("its control member is corrupt (%1)").arg(tar.errorString()));
            return;
        }
        // A block of zeros ends a tar archive. It must be caught before the checksum test, which
        // it would fail: its sum is 256 for the eight blanks, while its stored field holds no
        // number. No data or a zero block means no control file; a partial block means damage. The
        // detail is shown only for damage.
        if (header.size() < kTarBlock || header.count('\0') == kTarBlock) {
            // The end of the archive (or of its data) without a control file.
            setProblem(header.isEmpty() || header.size() == kTarBlock ? Problem::NoControl : Problem::Damaged,
                       tr("its control member is cut short"));
            return;
        }
        if (!tarChecksumMatches(header)) {
            setProblem(Problem::Damaged, tr("its control member is corrupt"));
            return;
        }
        QByteArray name = tarString(header, 0, 100);
        const QByteArray prefix = tarString(header, 345, 155);
        // Ustar splits a long path in two: the prefix "a/b" and the name "c" stand for "a/b/c".
        if (header.mid(257, 5) == "ustar" && !prefix.isEmpty())
            name = prefix + '/' + name;
        const qint64 size = tarNumber(header.constData() + 124, 12);
        const char type = header.at(156);
        // The total runs over all entries and counts headers too, so a long row of empty entries
        // also reaches the bound. A size of -1 is caught in the same test, before it is used for
        // reading or skipping.
        consumed += kTarBlock + size;
        if (size < 0 || consumed > DebFileInfo::maxControlTarBytes) {
            setProblem(Problem::Damaged, tr("its control member is corrupt"));
            return;
        }
        // Older tar writers mark a regular file with NUL instead of "0". A directory or link
        // called "control" is passed over.
        const bool regular = type == '0' || type == '\0';
        if (regular && (name == "./control" || name == "control")) {
            if (size > DebFileInfo::maxControlFileBytes) {
                setProblem(Problem::Damaged, tr("its control file is far larger than any package's"));
                return;
            }
            const QByteArray control = readUpTo(tar, size);
            if (control.size() < size) {
                setProblem(Problem::Damaged, tr("its control member is cut short"));
                return;
            }
            readControlFile(control);
            return;
        }
        // Entry data fills whole blocks: 700 bytes take (700 + 511) / 512 = 2 blocks, so 1024
        // bytes are skipped, and an empty entry takes none.
        const qint64 padded = (size + kTarBlock - 1) / kTarBlock * kTarBlock;
        if (!skip(tar, padded)) {
            setProblem(Problem::Damaged, tr("its control member is cut short"));
            return;
        }
    }
}

void DebFileInfo::readControlFile(const QByteArray &control)
{
    // An empty paragraph comes back when there is no whole one, and then fails the test for the
    // three required fields.
    const ControlParagraph paragraph = ControlParagraph::first(control);
    name = fieldText(paragraph, "Package");
    version = fieldText(paragraph, "Version");
    architecture = fieldText(paragraph, "Architecture");
    if (name.isEmpty() || version.isEmpty() || architecture.isEmpty()) {
        setProblem(Problem::Damaged,
                   tr("its control file does not name the package, its version and its architecture"));
        return;
    }
    multiArch = fieldText(paragraph, "Multi-Arch");
    // These fields may run over several lines, so they are taken whole, while the others need just
    // their first line.
    description = wholeField(paragraph, "Description");
    depends = wholeField(paragraph, "Depends");
    preDepends = wholeField(paragraph, "Pre-Depends");
    recommends = wholeField(paragraph, "Recommends");
    conflicts = wholeField(paragraph, "Conflicts");
    breaks = wholeField(paragraph, "Breaks");
    maintainer = fieldText(paragraph, "Maintainer");
    bool ok = false;
    const qint64 size = paragraph.value("Installed-Size").toLongLong(&ok);
    // -1 stands for unknown: a missing field, text that is not a number and a negative number all
    // end there.
    installedSizeKiB = ok && size >= 0 ? size : -1;
}

void DebFileInfo::checkArchitecture(const QString &native, const QStringList &foreign)
{
    // An earlier problem is kept, as the architecture of a file that could not be read means
    // nothing. Packages for "all" fit every system.
    if (problem != Problem::None || architecture == QLatin1String("all") || architecture == native
        || foreign.contains(architecture))
        return;
    // The detail holds the accepted architectures, native first, such as "amd64, i386", for
    // problemText() to list.
    setProblem(Problem::OtherArchitecture, (QStringList{native} + foreign).join(QStringLiteral(", ")));
}

void DebFileInfo::systemArchitectures(int stepMs, QString *native, QStringList *foreign)
{
    // Each of the two runs gets stepMs of its own. A run that does not exit cleanly leaves its
    // result empty, and both pointers must be valid.
    const ProcessRunner::Result nativeRun =
        ProcessRunner::run({QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, QString()}, stepMs);
    *native = nativeRun.exitedCleanly() ? QString::fromUtf8(nativeRun.standardOutput).trimmed() : QString();
    const ProcessRunner::Result foreignRun = ProcessRunner::run(
        {QStringLiteral("dpkg"), {QStringLiteral("--print-foreign-architectures")}, QString()}, stepMs);
    foreign->clear();
    // dpkg prints one foreign architecture a line; skipping empty parts keeps the last line feed
    // from adding an empty name.
    if (foreignRun.exitedCleanly())
        *foreign = QString::fromUtf8(foreignRun.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString DebFileInfo::problemText() const
{
    const QString file = QFileInfo(path).fileName().isEmpty() ? tr("The file") : QFileInfo(path).fileName();
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Unreadable:
        // Both texts go into one arg() call, which replaces them in a single pass: a "%2" within a
        // file name is then left as it is.
        return tr("%1 cannot be read: %2.").arg(file, detail);
    case Problem::NotAPackage:
        return detail.isEmpty() ? tr("%1 is not a Debian package file.").arg(file)
                                : tr("%1 is not a Debian package file that dpkg reads (%2).").arg(file, detail);
    case Problem::Damaged:
        return tr("%1 is damaged: %2.").arg(file, detail);
    case Problem::NoControl:
        return tr("%1 holds no control file: it is not a Debian package that can be installed.").arg(file);
    case Problem::OtherArchitecture:
        return tr("%1 is for the architecture %2, which this system does not take (it takes %3).")
            .arg(file, architecture, detail);
    }
    return QString();
}

// Replaces whatever problem was set before, so the readers return right after calling it. Fields
// already filled in are kept, and problemText() can still name the architecture.
void DebFileInfo::setProblem(Problem kind, const QString &why)
{
    problem = kind;
    detail = why;
}
