#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// One running window per user and site database. The first program listens on a local socket
// named after the user and the database file; a later start for the same file asks it to show
// its window and ends. The socket lives in a folder only its user can enter, and the program
// answers only its own user's programs, and only the one exact request.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        // This program is the one for its database: it now answers later starts.
        Claimed,
        // A running program took the request and shows its window; this start ends.
        HandedOver,
        // A program for the database is there but did not answer in time; nothing is started.
        NoAnswer,
        // No safe place for the socket; the program runs on its own (see problem()).
        Unavailable
    };

    // How long a later start waits for the running program's answer.
    static constexpr int AnswerTimeoutMs = 2000;
    // A connection sends this, exactly, and nothing else.
    static const QByteArray Request;
    static const QByteArray Reply;

    // folder: where the socket lives; empty means the user's private runtime folder.
    explicit SingleInstance(const QString& databasePath, const QString& folder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running program for the same database to show its window, or becomes that
    // program. A socket left by a program that ended without closing it is replaced.
    Outcome claim();
    QString socketPath() const { return m_socketPath; }
    // Why the outcome was Unavailable, for the user.
    QString problem() const { return m_problem; }

    // The user's private runtime folder for the sockets (made 0700 when needed): under
    // $XDG_RUNTIME_DIR when that is the user's own private folder, else in the system's
    // temporary location. Empty when no folder is safe.
    static QString runtimeFolder();
    // The socket's file name for a user and a database file; links and relative parts of the
    // path lead to the same name.
    static QString socketName(uid_t user, const QString& databasePath);
    // True when the peer on the connected local socket runs as that user.
    static bool peerIsUser(qintptr descriptor, uid_t user);

signals:
    // A later start asked for the window.
    void showRequested();

private:
    enum class Asked
    {
        Answered,
        NoServer,
        Silent,
        Foreign
    };
    Asked ask() const;
    bool listen();
    void takeConnections();
    void readRequest(QLocalSocket* connection);

    QString m_socketPath;
    QString m_problem;
    QLocalServer* m_server = nullptr;
};
