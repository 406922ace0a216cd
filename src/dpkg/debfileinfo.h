// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class DecompressingDevice;
class QIODevice;

// What a Debian package file says it is, read from the control file of its control member:
// the file is an ar archive whose first member is "debian-binary", then comes
// control.tar (plain, .gz, .xz or .zst), read here within fixed bounds. No thread of its
// own and no child process: only the architecture check asks dpkg.
class DebFileInfo
{
    Q_DECLARE_TR_FUNCTIONS(DebFileInfo)

public:
    enum class Problem {
        None,
        Unreadable,        // not a regular file that can be opened
        NotAPackage,       // not an ar archive, or not one of a Debian package
        Damaged,           // cut short, corrupt, or a control file without name or version
        NoControl,         // no control member, or no control file in it
        OtherArchitecture, // for an architecture this system does not take
    };

    // The control member and the control file within it are never this large in a real
    // package; beyond these the file counts as damaged rather than being read on.
    static constexpr qint64 maxControlMemberBytes = qint64(64) << 20;
    static constexpr qint64 maxControlTarBytes = qint64(128) << 20;
    static constexpr qint64 maxControlFileBytes = qint64(1) << 20;

    // The file at path, which must be absolute; the architecture is not checked yet.
    static DebFileInfo read(const QString &path);
    // Reads the control paragraph from the bytes of a package file (the fuzz target's entry).
    static DebFileInfo parse(const QByteArray &data);

    // Marks the package as for another architecture unless it is "all", the native one or
    // one of the foreign ones dpkg was told to take.
    void checkArchitecture(const QString &native, const QStringList &foreign);
    // dpkg --print-architecture and --print-foreign-architectures; native empty when dpkg
    // cannot say.
    static void systemArchitectures(int stepMs, QString *native, QStringList *foreign);

    bool isValid() const { return problem == Problem::None; }
    // One sentence for the user: why the file cannot be installed. Empty when it can.
    QString problemText() const;
    // Marks the file as one that cannot be installed; why: the detail of problemText().
    void setProblem(Problem kind, const QString &why);

    QString path;
    Problem problem = Problem::None;
    QString detail; // what exactly was wrong, for problemText()

    QString name;
    QString version;
    QString architecture;
    QString multiArch;
    QString description; // synopsis, then the extended lines as written
    QString depends;
    QString preDepends;
    QString recommends;
    QString conflicts;
    QString breaks;
    QString maintainer;
    qint64 installedSizeKiB = -1;

private:
    void readFrom(QIODevice &device);
    void readControlTar(DecompressingDevice &tar);
    void readControlFile(const QByteArray &control);
};
