#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The desktop's notification service on the session bus of the test: python3-dbusmock's
// notification daemon, which logs every message, or one that refuses every message.
class NotificationDaemon
{
public:
    explicit NotificationDaemon(const QString& logFile) : m_log(logFile) {}
    ~NotificationDaemon() { stop(); }
    NotificationDaemon(const NotificationDaemon&) = delete;
    NotificationDaemon& operator=(const NotificationDaemon&) = delete;

    // Starts it and waits until it owns its name; false with errorString() otherwise.
    bool start(bool refusing = false);
    void stop();
    QString errorString() const { return m_error; }

    // From here on notifications() reports.
    void forgetSeen();
    // Title and body of each message received since forgetSeen(), as the log writes them
    // ("\"title\" \"body\""), once the service has handled all calls sent before.
    QStringList notifications() const;

private:
    QString m_log;
    QProcess m_process;
    QString m_error;
    qint64 m_logStart = 0;
};

// Fails the test when python3-dbusmock is missing and CI is set, skips it otherwise.
#define TARVO_START_NOTIFICATION_DAEMON(daemon, ...)                                               \
    do {                                                                                           \
        TARVO_REQUIRE_TOOL(                                                                        \
            QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock")),              \
            "python3-dbusmock");                                                                   \
        QVERIFY2((daemon).start(__VA_ARGS__), qPrintable((daemon).errorString()));                 \
    } while (false)
