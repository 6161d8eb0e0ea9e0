/*
 * Makes test certificates by running the openssl command into a temporary folder. Each make call
 * builds one openssl command line, and openssl() runs it, keeping openssl's error output in
 * m_error when it fails. makeSignedBy reads the authority's NAME.pem and NAME.key, so
 * makeAuthority must have run for that name first. clearTrusted works on the user's settings, not
 * on the folder.
 */
#include "TestCertificates.h"

#include "base/SettingsKeys.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {
// A new P-256 elliptic-curve key for each certificate, written without a passphrase (-nodes).
const QStringList keyOptions = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
} // namespace

bool TestCertificates::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

void TestCertificates::clearTrusted()
{
    QSettings user(QSettings::NativeFormat, QSettings::UserScope,
                   QLatin1String(SettingsKeys::Organisation),
                   QLatin1String(SettingsKeys::Application));
    // Removing the group drops every trusted entry; sync writes the change to disk at once, where
    // another process can read it.
    user.remove(QLatin1String(SettingsKeys::TrustedCertificatesGroup));
    user.sync();
}

QString TestCertificates::certificate(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".pem"));
}

QString TestCertificates::key(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".key"));
}

bool TestCertificates::openssl(const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // Fails on a 30-second timeout, a crash or a non-zero exit code. m_error then holds the
    // subcommand (arguments.first()), openssl's error output and QProcess's error text.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error =
            QStringLiteral("openssl %1 failed: %2 %3")
                .arg(arguments.first(), QString::fromLocal8Bit(process.readAllStandardError()),
                     process.errorString());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool TestCertificates::makeSelfSigned(const QString& name)
{
    return openssl(
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + keyOptions +
        QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/O=Appliance/CN=127.0.0.1"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                    key(name), QStringLiteral("-out"), certificate(name)});
}

bool TestCertificates::makeAuthority(const QString& name)
{
    // CA:TRUE and the keyCertSign usage let this certificate sign others, as makeSignedBy needs.
    return openssl(
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + keyOptions +
        QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/O=Private/CN=Private Authority"), QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                    QStringLiteral("-keyout"), key(name), QStringLiteral("-out"),
                    certificate(name)});
}

bool TestCertificates::makeSignedBy(const QString& name, const QString& authority)
{
    const QString request = m_dir.filePath(name + QStringLiteral(".csr"));
    const QString extensions = m_dir.filePath(name + QStringLiteral(".ext"));
    QFile ext(extensions);
    // x509 -req takes its extensions from a file, so the subject alternative name and CA:FALSE go
    // into NAME.ext first.
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0) {
        m_error = QStringLiteral("cannot write %1").arg(extensions);
        return false;
    }
    ext.close();
    // First a key and a request (NAME.csr), then the authority signs it. && skips signing when the
    // request fails, which keeps the first error. -CAcreateserial makes the authority's serial
    // file when it is missing.
    return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + keyOptions +
                   QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                               QStringLiteral("-keyout"), key(name), QStringLiteral("-out"),
                               request}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), certificate(authority), QStringLiteral("-CAkey"),
                    key(authority), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), extensions,
                    QStringLiteral("-out"), certificate(name)});
}

QString TestCertificates::opensslFingerprint(const QString& name)
{
    QByteArray output;
    if (!openssl({QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                  QStringLiteral("-sha256"), QStringLiteral("-in"), certificate(name)},
                 &output))
        return QString();
    // "sha256 Fingerprint=AB:CD:..."
    const qsizetype equals = output.indexOf('=');
    // Text after the first '=', trimmed of the newline. E.g. "sha256 Fingerprint=AB:CD\n" gives
    // "AB:CD"; empty when openssl fails or prints no '='.
    return equals < 0 ? QString() : QString::fromLatin1(output.mid(equals + 1)).trimmed();
}
