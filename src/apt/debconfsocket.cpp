// SPDX-License-Identifier: GPL-3.0-or-later
#include "apt/debconfsocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Keeps a run from waiting on the socket for long between its other duties.
constexpr int kLongestServeMs = 500;

// The peers' sockets do not block, so send() may take only part of the bytes or none. The loop
// goes on from done and gives up when the peer takes nothing for a second. Nothing to write counts
// as success.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a peer that has gone into an error return; without it
        // SIGPIPE would by default end the whole process.
        const ssize_t wrote = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (wrote > 0) {
            done += wrote;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, 1000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

DebconfSocket::DebconfSocket(uid_t user)
    : m_user(user)
{
}

DebconfSocket::~DebconfSocket()
{
    for (const auto &peer : m_peers)
        close(*peer);
    if (m_listener >= 0)
        ::close(m_listener);
    // m_path and m_folder are set only once the socket file and the folder exist, so this also
    // clears up after a listen() that failed halfway. The file goes first, as rmdir() removes only
    // an empty folder.
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    if (!m_folder.isEmpty())
        ::rmdir(QFile::encodeName(m_folder).constData());
}

bool DebconfSocket::listen(QString *error)
{
    // mkdtemp makes the folder 0700, this user's.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zelk-debconf-XXXXXX"));
    if (!::mkdtemp(folder.data())) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_folder = QFile::decodeName(folder);
    const QByteArray path = folder + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too: the path needs a terminating zero, which comes from the zeroed
    // address.
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        *error = QStringLiteral("%1: too long for a socket").arg(QFile::decodeName(path));
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Set right after bind(), which creates the file, so the destructor removes it even if the
    // next call fails.
    m_path = QFile::decodeName(path);
    if (::listen(m_listener, 4) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Returns at the first wait of waitMs in which nothing comes, or after the round in which
// kLongestServeMs has passed. The limit is checked between rounds only, so a call to ask that
// waits for the user makes this one last as long.
void DebconfSocket::serve(const Ask &ask, int waitMs)
{
    if (m_listener < 0)
        return;
    QElapsedTimer serving;
    serving.start();
    while (serving.elapsed() < kLongestServeMs) {
        // Built anew each round because peers come and go. The listener is at index 0, the peers
        // follow.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const auto &peer : m_peers)
            watched.push_back({peer->fd, POLLIN, 0});
        const int ready = ::poll(watched.data(), nfds_t(watched.size()), waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        if (watched.front().revents & POLLIN)
            accept();
        for (size_t i = 1; i < watched.size(); ++i) {
            // Any event counts, not just POLLIN: a hang-up or an error is noticed by the read() in
            // talk(), which then has the peer closed.
            if (!watched.at(i).revents)
                continue;
            // Looked up by descriptor, since erasing a peer shifts the indexes of those after it.
            // accept() has already run in this round, so a descriptor closed here cannot be reused
            // by a new peer before the next poll().
            const auto found = std::find_if(m_peers.begin(), m_peers.end(),
                                            [&](const auto &peer) { return peer->fd == watched.at(i).fd; });
            if (found != m_peers.end() && !talk(**found, ask)) {
                close(**found);
                m_peers.erase(found);
            }
        }
    }
}

void DebconfSocket::accept()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // Checked before a single byte is read. The kernel supplies the credentials, not the peer; if
    // they cannot be had, the connection is refused as well.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || (credentials.uid != 0 && credentials.uid != m_user)) {
        ::close(fd);
        ++m_refused;
        return;
    }
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    m_peers.push_back(std::move(peer));
}

bool DebconfSocket::talk(Peer &peer, const Ask &ask)
{
    char buffer[4096];
    const ssize_t got = ::read(peer.fd, buffer, sizeof(buffer));
    // Nothing to read yet is no reason to drop the peer; other errors are.
    if (got < 0)
        return errno == EAGAIN || errno == EINTR;
    if (got == 0)
        return false;
    // One read a call: bytes beyond the buffer make the next poll() in serve() report the peer
    // again, and the passthrough keeps a half line until then.
    peer.passthrough.receive(QByteArray(buffer, int(got)));
    // Debconf waits for GO's reply until each question is answered, one at a time.
    while (peer.passthrough.asking()) {
        QStringList values;
        for (const DebconfQuestion &question : peer.passthrough.questions()) {
            // Starts as debconf's value, so ask can show it as the default. It is set back below
            // because ask may have changed it before returning false.
            QString value = question.value;
            if (!ask || !ask(question, &value)) {
                value = question.value;
                m_unanswered << question.name;
            }
            values << value;
        }
        // Runs the commands held back behind GO, which may end in another GO; hence the loop. The
        // replies are sent before any further question is put to the user.
        peer.passthrough.answer(values);
        if (!writeAll(peer.fd, peer.passthrough.takeReplies()))
            return false;
    }
    return writeAll(peer.fd, peer.passthrough.takeReplies());
}

void DebconfSocket::close(Peer &peer)
{
    if (peer.fd >= 0)
        ::close(peer.fd);
    // Marks the descriptor as closed, so a second call cannot close a number that has since been
    // given to something else.
    peer.fd = -1;
}
