// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdebs.h"

#include "testfiles.h"
#include "toolrun.h"

#include <QtGlobal>

// Builds a package file by laying out a tree next to it, named after the file with ".tree" added,
// and running dpkg-deb on that tree. control() makes a control file that build() accepts, but a
// test may pass its own bytes. Any failure ends the program, so callers need not check the path.
QString TestDebs::build(const QString &folder, const QString &fileName, const QByteArray &control,
                        const QStringList &options)
{
    const QString tree = folder + QLatin1Char('/') + fileName + QStringLiteral(".tree");
    if (!TestFiles::write(tree + QStringLiteral("/DEBIAN/control"), control)
        || !TestFiles::write(tree + QStringLiteral("/usr/share/doc/zz-deb-tests/") + fileName, "read me\n"))
        qFatal("cannot write the tree of %s", qPrintable(fileName));
    const QString deb = folder + QLatin1Char('/') + fileName;
    const ToolRun run =
        ToolRun::run(QStringLiteral("dpkg-deb"), QStringList{QStringLiteral("--root-owner-group")} + options
                                                     + QStringList{QStringLiteral("-b"), tree, deb});
    if (!run.ok())
        qFatal("%s", qPrintable(run.failureText()));
    return deb;
}

QByteArray TestDebs::control(const QString &name, const QString &version, const QString &arch,
                             const QByteArray &moreFields)
{
    // moreFields goes in as it is, right before Description, so each field in it has to end with a
    // line feed, as in "Depends: foo\n".
    return "Package: " + name.toUtf8() + "\nVersion: " + version.toUtf8() + "\nArchitecture: " + arch.toUtf8()
           + "\nMaintainer: Zelk Tests <tests@example.org>\n" + moreFields + "Description: package file of the tests\n";
}
