#pragma once

#include "base/Failure.h"
#include "net/PageSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <stdexcept>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QSslError;

// A failed retrieve. The description is meant for the user and never holds a credential.
class HttpError : public Failure
{
public:
    using Failure::Failure;
};

// The HTTP component: set address, user and password, then action 1 retrieves the page with
// basic authentication and returns once it is complete, while pending events keep running.
// The page arrives through the data signal in order; action 0 stops a running retrieve.
class ickHTTP : public QObject, public PageSource
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress)
    Q_PROPERTY(QString user READ user WRITE setUser)
    Q_PROPERTY(QString password READ password WRITE setPassword)

public:
    enum Action
    {
        Stop = 0,
        Retrieve = 1
    };
    // The first value of the status signal.
    enum State
    {
        Connecting = 1,
        Sending = 2,
        Receiving = 3,
        Complete = 4
    };

    explicit ickHTTP(QObject* parent = nullptr);
    ~ickHTTP() override;

    QString address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }
    QString user() const { return m_user; }
    void setUser(const QString& user) { m_user = user; }
    QString password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }

    // Retrieve throws HttpError on every failure, also when a retrieve is already running.
    // Stop never throws; without a running retrieve it does nothing.
    void setAction(int action);
    bool isBusy() const { return m_loop != nullptr; }

    // Seconds of silence from the server after which a retrieve fails ("HTTP Timeout Seconds").
    int timeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(int seconds);
    // Seconds a whole retrieve may take, however steadily the server trickles ("HTTP Deadline
    // Seconds"), so that a slow server cannot hold a check run up for ever.
    int deadlineSeconds() const { return m_deadlineSeconds; }
    void setDeadlineSeconds(int seconds);
    // Largest page body accepted, in bytes ("HTTP Body Limit Bytes").
    qint64 bodyLimit() const { return m_bodyLimit; }
    void setBodyLimit(qint64 bytes);

    // PageSource: a retrieve of the request's address with its login; the page is the data
    // signal's pieces joined.
    QString fetch(const Request& request, const Events& events) override;
    void stop() override;

    // The address as it is requested: "http://" is assumed when no scheme is given.
    static QUrl requestUrl(const QString& address);

signals:
    void status(int state, const QString& text);
    // byteCount: the bytes of the body received so far, this piece included.
    void data(qint32 byteCount, const QString& piece);

private:
    enum class Abort
    {
        None,
        Stopped,
        TooLarge,
        Redirect,
        TooManyRedirects,
        Deadline,
        CertificateChanged
    };

    void retrieve();
    void send(const QUrl& url);
    void onSslErrors(const QList<QSslError>& errors);
    void onEncrypted();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void abortWith(Abort reason);
    QString failure() const;
    QString scrub(const QString& text) const;
    void setStatus(State state, const QString& text);

    QString m_address;
    QString m_user;
    QString m_password;
    int m_timeoutSeconds;
    int m_deadlineSeconds;
    qint64 m_bodyLimit;

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QEventLoop* m_loop = nullptr;
    QUrl m_url;
    QStringDecoder m_decoder;
    bool m_receiving = false;
    bool m_finished = false;
    Abort m_abort = Abort::None;
    QUrl m_refusedRedirect;
    // Where the finished reply points to, when it is a redirect.
    QUrl m_redirectTarget;
    qint64 m_received = 0;
    QStringList m_sslErrors;
    // The fingerprint trusted for the address's server, and the one it served.
    QString m_pin;
    QString m_servedFingerprint;
};
