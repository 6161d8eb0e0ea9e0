#pragma once

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>

// Certificates for 127.0.0.1 made by the openssl command in a temporary folder: self-signed
// ones, and ones signed by a private certification authority. Each is NAME.pem with its key
// NAME.key.
class TestCertificates
{
public:
    static bool isAvailable();
    // Removes every trusted certificate from the user's settings.
    static void clearTrusted();

    QString folder() const { return m_dir.path(); }
    QString certificate(const QString& name) const;
    QString key(const QString& name) const;

    // false with errorString() set when openssl fails.
    bool makeSelfSigned(const QString& name);
    bool makeAuthority(const QString& name);
    bool makeSignedBy(const QString& name, const QString& authority);

    // What `openssl x509 -noout -fingerprint -sha256` prints after "=", or the empty text.
    QString opensslFingerprint(const QString& name);
    QString errorString() const { return m_error; }

private:
    bool openssl(const QStringList& arguments, QByteArray* output = nullptr);

    QTemporaryDir m_dir;
    QString m_error;
};

// Makes a certificate with CALL (e.g. makeSelfSigned("appliance")), failing the test with
// openssl's message; in CI a missing openssl fails the test too.
#define TARVO_MAKE(certificates, call)                                                             \
    do {                                                                                           \
        TARVO_REQUIRE_TOOL(TestCertificates::isAvailable(), "openssl");                            \
        QVERIFY2((certificates).call, qPrintable((certificates).errorString()));                   \
    } while (false)
