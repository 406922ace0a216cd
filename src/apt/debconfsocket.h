// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apt/debconfpassthrough.h"
#include "records/debconfquestion.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

// The socket that debconf's passthrough front end connects to (DEBCONF_PIPE) while APT runs
// the maintainer scripts as root: in a folder of its own that only this user may enter, served
// only to root or this user (the peer's credentials), gone with this object. Knows nothing
// of threads: serve() is called while the run goes on.
class DebconfSocket
{
    Q_DISABLE_COPY(DebconfSocket)

public:
    // Fills value with the answer; false when the user gave none (debconf's value stays).
    using Ask = std::function<bool(const DebconfQuestion &question, QString *value)>;

    explicit DebconfSocket(uid_t user);
    ~DebconfSocket();

    // Makes the folder and the socket; false with error filled in when it cannot.
    bool listen(QString *error);
    QString path() const { return m_path; }

    // Takes what came (a new peer, commands) and replies, each GO's questions put to ask;
    // goes on while more comes within waitMs.
    void serve(const Ask &ask, int waitMs);

    // The questions that kept debconf's value because the user answered none.
    const QStringList &unanswered() const { return m_unanswered; }
    // Peers that were neither root nor this user.
    int refused() const { return m_refused; }

private:
    struct Peer
    {
        int fd = -1;
        DebconfPassthrough passthrough;
    };
    void accept();
    // False when the peer went.
    bool talk(Peer &peer, const Ask &ask);
    void close(Peer &peer);

    uid_t m_user;
    QString m_folder;
    QString m_path;
    int m_listener = -1;
    std::vector<std::unique_ptr<Peer>> m_peers;
    QStringList m_unanswered;
    int m_refused = 0;
};
