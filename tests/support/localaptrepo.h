// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "localnginx.h"

class ToolRun;
struct SystemPaths;

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A throwaway APT repository for tests that run the real apt-get as root: packages built
// with dpkg-deb into its pool, a Packages and a Release file for one suite, served by nginx
// on 127.0.0.1, and a source line "deb [trusted=yes] http://127.0.0.1:<port> <suite> main" in
// a sources list. Only this repository's list is fetched, and kept uncompressed as the
// program reads lists; disable() (or the destructor) takes the source and its lists away.
class LocalAptRepo
{
public:
    struct Package
    {
        QString name;
        QString version;
        QString depends;        // the Depends field, or empty
        QString conflicts = {}; // the Conflicts field, or empty
        QString conffile = {};  // an absolute path the package installs as a configuration file, or empty
    };

    explicit LocalAptRepo(const QString &suite = QStringLiteral("zz-install"));
    ~LocalAptRepo();
    LocalAptRepo(const LocalAptRepo &) = delete;
    LocalAptRepo &operator=(const LocalAptRepo &) = delete;

    // What a package holds beyond its control record: files by installed path (those under
    // /etc are its configuration files) and maintainer scripts by name ("postinst").
    struct Contents
    {
        QMap<QString, QByteArray> files;
        QMap<QString, QByteArray> scripts;
    };

    // Builds the package into the pool; publish() makes it part of the repository.
    bool add(const Package &package, const Contents &contents = Contents());
    // Writes the Packages and Release files of what the pool holds.
    bool publish();
    // Starts the server, writes the source line to sourcesListFile and has apt-get fetch this
    // repository's list.
    bool enable(const QString &sourcesListFile);
    // Has apt-get fetch this repository's list again, after a publish() that came later.
    bool refresh();
    // Removes the sources list file and the lists APT keeps of this repository.
    void disable();
    // The package lists APT keeps of this repository, after enable().
    QStringList listFiles() const;
    // The real system's paths for the program under test, after enable(): it reads this
    // repository's lists alone, so that each reload is quick (apt-get sees every list as
    // ever); its folders lie in dir, and its privileged program is a stand-in that records (in <program>.calls) and
    // runs its arguments as they are (the test is root already).
    bool programPaths(const QString &dir, SystemPaths &paths);

    QString root() const { return m_nginx.rootPath(); }
    // The repository's address as its source line names it, once enabled.
    QString url() const { return m_nginx.url(QString()); }
    QString suite() const { return m_suite; }
    // The package file of a package that add() built.
    QString debFile(const Package &package) const;
    QString errorText() const { return m_error; }

private:
    // Whether the tool ran through; keeps its failure text for errorText() when it did not.
    bool succeeded(const ToolRun &run);

    QTemporaryDir m_dir;
    LocalNginx m_nginx;
    QString m_suite;
    QString m_arch;
    QString m_sourcesListFile;
    QString m_error;
};
