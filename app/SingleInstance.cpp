/*
 * Keeps one window process per user and database by having every start hash the user id and the
 * canonical database path into a socket name inside a private runtime folder. claim holds a lock
 * file while it asks any existing listener to show its window. An answer means the window was
 * handed over, silence means an instance that hangs, and a peer with another uid is refused. Only
 * when no server exists does claim listen itself. The listening side checks each peer's uid and
 * the exact request bytes, replies, then emits showRequested. Request and Reply are used by both
 * sides, so they must change together.
 */
#include "app/SingleInstance.h"

#include "base/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

const QByteArray SingleInstance::Request = QByteArrayLiteral("tarvo show-window 1\n");
const QByteArray SingleInstance::Reply = QByteArrayLiteral("shown\n");

namespace {

// Connections waiting for their request at one time; more are refused at once.
constexpr int MaxPendingConnections = 8;

bool isPrivateFolder(const struct stat& st)
{
    // A folder counts as private only if it is owned by the current user and grants no group or
    // other permission bits.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

QString canonicalDatabasePath(const QString& path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A database not made yet: its folder decides.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + file.fileName();
    // When neither the file nor its folder exists, the cleaned absolute path is used.
    return QDir::cleanPath(file.absoluteFilePath());
}

} // namespace

SingleInstance::SingleInstance(const QString& databasePath, const QString& folder, QObject* parent)
    : QObject(parent)
{
    const QString base = folder.isEmpty() ? runtimeFolder() : folder;
    if (base.isEmpty())
        m_problem = QStringLiteral("no private runtime folder could be made");
    else
        m_socketPath = base + QLatin1Char('/') + socketName(::getuid(), databasePath);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st;
    // XDG_RUNTIME_DIR is used only when it is absolute and private. Otherwise a per-uid folder
    // under the temp path is made.
    if (QDir::isAbsolutePath(runtime) && ::stat(QFile::encodeName(runtime).constData(), &st) == 0 &&
        isPrivateFolder(st)) {
        const QString folder = PrivateFolder::make(runtime + QStringLiteral("/tarvo"));
        if (!folder.isEmpty())
            return folder;
    }
    return PrivateFolder::make(
        QStringLiteral("%1/tarvo-runtime-%2").arg(QDir::tempPath()).arg(::getuid()));
}

QString SingleInstance::socketName(uid_t user, const QString& databasePath)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(user));
    // The NUL byte separates the uid digits from the path, so the joined input cannot be split two
    // ways.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(canonicalDatabasePath(databasePath).toUtf8());
    // Short enough for a socket address under any usual runtime folder.
    return QStringLiteral("window-") + QString::fromLatin1(hash.result().toHex().left(32));
}

bool SingleInstance::peerIsUser(qintptr descriptor, uid_t user)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the uid of the process at the other end. An invalid descriptor, a failed
    // call or a short answer all count as a different user.
    return descriptor >= 0 &&
           ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == user;
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (m_socketPath.isEmpty())
        return Outcome::Unavailable;
    // Two starts at the same moment must not both replace a dead socket and both listen.
    const QString lockPath = m_socketPath + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    // tryLock waits up to AnswerTimeoutMs. The lock is released only when `lock` goes out of
    // scope, which is after listen has created the socket.
    if (!lock.tryLock(AnswerTimeoutMs)) {
        // Held that long: by a start that hangs half-way.
        if (lock.error() == QLockFile::LockFailedError)
            return Outcome::NoAnswer;
        m_problem = QStringLiteral("cannot lock %1").arg(lockPath);
        return Outcome::Unavailable;
    }
    switch (ask()) {
    case Asked::Answered:
        return Outcome::HandedOver;
    case Asked::Silent:
        return Outcome::NoAnswer;
    case Asked::Foreign:
        m_problem = QStringLiteral("the socket %1 belongs to another user").arg(m_socketPath);
        return Outcome::Unavailable;
    case Asked::NoServer:
        break;
    }
    return listen() ? Outcome::Claimed : Outcome::Unavailable;
}

SingleInstance::Asked SingleInstance::ask() const
{
    // One deadline covers connecting, writing and reading, so together they are bounded by
    // AnswerTimeoutMs rather than each getting the full time.
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // No file, or a file nobody listens on any more: a program that ended without
        // closing its socket.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError ||
                       error == QLocalSocket::ConnectionRefusedError
                   ? Asked::NoServer
                   : Asked::Silent;
    }
    if (!peerIsUser(socket.socketDescriptor(), ::getuid()))
        return Asked::Foreign;
    socket.write(Request);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        socket.waitForBytesWritten(int(deadline.remainingTime()));
    while (socket.bytesAvailable() < Reply.size() && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(int(deadline.remainingTime()));
    // Reading one byte more than Reply's length means any trailing data makes the comparison fail.
    return socket.read(Reply.size() + 1) == Reply ? Asked::Answered : Asked::Silent;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // UserAccessOption limits access to the socket file to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    // The file of a program that ended without closing it; nobody answered on it.
    QLocalServer::removeServer(m_socketPath);
    if (m_server->listen(m_socketPath))
        return true;
    m_problem =
        QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server->errorString());
    delete m_server;
    m_server = nullptr;
    return false;
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        const auto waiting = m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
        // waiting counts every direct child socket, including this new one. Once there are more
        // than MaxPendingConnections of them, the newest connection is refused.
        if (waiting.size() > MaxPendingConnections ||
            !peerIsUser(connection->socketDescriptor(), ::getuid())) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this,
                [this, connection]() { readRequest(connection); });
        // A peer that never finishes its request does not keep the connection.
        QTimer::singleShot(AnswerTimeoutMs, connection, [connection]() {
            connection->abort();
            connection->deleteLater();
        });
        // Bytes that arrived before readyRead was connected are handled here.
        readRequest(connection);
    }
}

void SingleInstance::readRequest(QLocalSocket* connection)
{
    const qint64 available = connection->bytesAvailable();
    if (available < Request.size())
        return;
    // When fewer bytes than Request's length are waiting, the method returns and the next
    // readyRead tries again. Reading one extra byte, together with the check on available, rejects
    // a request with anything after it.
    const QByteArray request = connection->read(Request.size() + 1);
    if (available > Request.size() || request != Request) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    connection->write(Reply);
    connection->flush();
    // showRequested is emitted only after the reply has been flushed and the connection closed.
    connection->disconnectFromServer();
    emit showRequested();
}
