// Trusting one server's own certificate: against nginx on 127.0.0.1 serving certificates that
// openssl makes in the test.
#include "NginxServer.h"
#include "TestCertificates.h"
#include "TestSupport.h"

#include "base/SettingsKeys.h"
#include "net/CertificatePins.h"
#include "net/CertificateProbe.h"
#include "net/ickHTTP.h"

#include <QTcpServer>
#include <QTest>

using namespace TestSupport;

namespace {
// Login and password the test server demands for Page.
const QString Login = QStringLiteral("agent");
const QString Secret = QStringLiteral("pw-7");
const QByteArray Page = "the statistics page";

struct Outcome
{
    QString text;
    QString error;
};

// Turns a thrown HttpError into text, so each test checks either the page text or the error
// message.
Outcome fetch(const QString& address)
{
    ickHTTP http;
    Outcome o;
    try {
        o.text = http.fetch({address, Login, Secret}, {});
    } catch (const HttpError& e) {
        o.error = e.description();
    }
    return o;
}

QString serverOf(const QString& address)
{
    return CertificatePins::serverKey(QUrl(address));
}

} // namespace

class tst_CertificatePins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fingerprintForms_data();
    void fingerprintForms();
    void serverKeys_data();
    void serverKeys();
    void pinsKeptApart();
    void untrustedNamesOpensslFingerprint();
    void pinOpensOnlyItsServer();
    void changedCertificateFails();
    void pinOutranksSystemTrust();
    void badPinIgnored();
    void privateAuthority_data();
    void privateAuthority();
    void probeShowsCertificate();
    void probeFailures_data();
    void probeFailures();

private:
    std::unique_ptr<SettingsSandbox> m_settings;
};

void tst_CertificatePins::initTestCase()
{
    // Qt finds the user's settings folder once per process: one sandbox for all tests.
    m_settings = std::make_unique<SettingsSandbox>();
}

void tst_CertificatePins::init()
{
    // An empty ini wipes the pins and the authority setting of the previous test.
    m_settings->writeIni(QString());
    TestCertificates::clearTrusted();
}

void tst_CertificatePins::fingerprintForms_data()
{
    // 32 pairs joined by 31 colons: 95 characters.
    const QString upper = QStringList(32, QStringLiteral("AB")).join(QLatin1Char(':'));
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal");
    QTest::newRow("openssl's form") << upper << upper;
    // Lower case is raised to upper case and surrounding blanks and the line break are trimmed.
    QTest::newRow("lower case, blanks around") << QLatin1Char(' ') + upper.toLower() + "\n"
                                               << upper;
    // Cutting the last three characters (":AB") leaves 31 pairs, which is rejected.
    QTest::newRow("31 pairs") << upper.left(upper.size() - 3) << QString();
    QTest::newRow("33 pairs") << upper + QStringLiteral(":CD") << QString();
    QTest::newRow("no colons") << QString(upper).remove(QLatin1Char(':')) << QString();
    QTest::newRow("not hex") << QString(upper).replace(0, 2, QStringLiteral("G1")) << QString();
    // Only the bare fingerprint is accepted, not the whole line with its prefix.
    QTest::newRow("openssl's whole line")
        << QStringLiteral("sha256 Fingerprint=") + QStringList(32, QStringLiteral("AB")).join(':')
        << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_CertificatePins::fingerprintForms()
{
    QFETCH(QString, text);
    QFETCH(QString, normal);
    QCOMPARE(CertificatePins::normalFingerprint(text), normal);
}

void tst_CertificatePins::serverKeys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    // The host is lowercased and the path is dropped; only host and port make the key.
    QTest::newRow("port given") << "https://Appliance.Example:8443/stats"
                                << "appliance.example:8443";
    // No port in the address, so the https default 443 is filled in.
    QTest::newRow("https default") << "https://10.0.0.5/x"
                                   << "10.0.0.5:443";
    // IPv6 hosts keep their brackets, so the port stays apart from the address's colons.
    QTest::newRow("IPv6") << "https://[::1]:81/"
                          << "[::1]:81";
}

void tst_CertificatePins::serverKeys()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(serverOf(address), key);
}

void tst_CertificatePins::pinsKeptApart()
{
    // Every server's pin reads back as stored, however its name is written in the file.
    const QStringList servers = {"[::1]:443", "127.0.0.1:443", "127.0.0.1:8443",
                                 "appliance.example:81", "[fe80::1]:8443"};
    // Servers differing only in port or address family must not share a pin; server i is pinned to
    // the pair "0i" repeated 32 times.
    for (int i = 0; i < servers.size(); ++i)
        QVERIFY(CertificatePins::trust(servers.at(i),
                                       QStringList(32, QStringLiteral("0%1").arg(i)).join(':')));
    for (int i = 0; i < servers.size(); ++i)
        QCOMPARE(CertificatePins::pin(servers.at(i)),
                 QStringList(32, QStringLiteral("0%1").arg(i)).join(':'));
    // Removing the first pin must leave the others, as the next two checks show.
    QVERIFY(CertificatePins::untrust(servers.first()));
    QCOMPARE(CertificatePins::pin(servers.first()), QString());
    QCOMPARE(CertificatePins::pin(servers.at(1)), QStringLiteral("01:").repeated(31) + "01");
}

void tst_CertificatePins::untrustedNamesOpensslFingerprint()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "appliance");
    TARVO_START_NGINX(nginx);
    const QString fingerprint = certificates.opensslFingerprint("appliance");
    // A SHA-256 fingerprint as 32 hex pairs with 31 colons.
    QCOMPARE(fingerprint.size(), 95);

    const Outcome o = fetch(nginx.tlsUrl("/stats"));
    QVERIFY(o.text.isEmpty());
    // A self-signed certificate that nobody pinned is refused, and the message ends with its
    // fingerprint in the same form as openssl's.
    QVERIFY2(o.error.startsWith(QLatin1String("Secure connection to 127.0.0.1 failed: ")),
             qPrintable(o.error));
    QVERIFY2(o.error.endsWith(QStringLiteral("(SHA-256 fingerprint %1)").arg(fingerprint)),
             qPrintable(o.error));
    QVERIFY(CertificatePins::isCertificateFailure(o.error));
    // Refused during the handshake, so the request carrying the login never reaches the server.
    QCOMPARE(nginx.requestCount("/stats"), 0);
}

void tst_CertificatePins::pinOpensOnlyItsServer()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    // The same certificate on two servers: trusted on one port, still unknown on the other.
    NginxServer trusted;
    NginxServer other;
    // Both servers present the same certificate, so only the pin's server key can tell them apart.
    for (NginxServer* nginx : {&trusted, &other}) {
        nginx->addPage("/stats", Page, Login, Secret);
        nginx->setCertificate(certificates, "appliance");
        TARVO_START_NGINX(*nginx);
    }
    const QString fingerprint = certificates.opensslFingerprint("appliance");
    // The pin is keyed by host and port, so the other server stays unknown.
    QVERIFY(CertificatePins::trust(serverOf(trusted.tlsUrl("/")), fingerprint));

    const Outcome o = fetch(trusted.tlsUrl("/stats"));
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    QCOMPARE(o.text, QString::fromLatin1(Page));

    const Outcome elsewhere = fetch(other.tlsUrl("/stats"));
    QVERIFY2(elsewhere.error.endsWith(QStringLiteral("(SHA-256 fingerprint %1)").arg(fingerprint)),
             qPrintable(elsewhere.error));
    QCOMPARE(other.requestCount("/stats"), 0);

    QVERIFY(CertificatePins::untrust(serverOf(trusted.tlsUrl("/"))));
    // After the pin is removed the trusted server is refused again.
    QVERIFY(CertificatePins::isCertificateFailure(fetch(trusted.tlsUrl("/stats")).error));
    // Stays at 1: only the fetch made while the pin was in place reached the page.
    QCOMPARE(trusted.requestCount("/stats"), 1);
}

void tst_CertificatePins::changedCertificateFails()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("first"));
    TARVO_MAKE(certificates, makeSelfSigned("second"));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "first");
    TARVO_START_NGINX(nginx);
    const QString server = serverOf(nginx.tlsUrl("/"));
    QVERIFY(CertificatePins::trust(server, certificates.opensslFingerprint("first")));
    QCOMPARE(fetch(nginx.tlsUrl("/stats")).text, QString::fromLatin1(Page));

    // The server now presents a different certificate than the one pinned.
    nginx.setCertificate(certificates, "second");
    QVERIFY2(nginx.restart(), qPrintable(nginx.errorString()));
    const Outcome o = fetch(nginx.tlsUrl("/stats"));
    QVERIFY(o.text.isEmpty());
    QCOMPARE(o.error, QStringLiteral("Secure connection to 127.0.0.1 failed: the certificate of "
                                     "%1 has changed since it was trusted (now %2)")
                          .arg(server, certificates.opensslFingerprint("second")));
    QVERIFY(CertificatePins::isCertificateFailure(o.error));
    // Only the first fetch, made with the pinned certificate, reached the page.
    QCOMPARE(nginx.requestCount("/stats"), 1);
}

void tst_CertificatePins::pinOutranksSystemTrust()
{
    // A certificate the private authority vouches for is still refused where the user trusts
    // another one, before the login is sent.
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeAuthority("ca"));
    TARVO_MAKE(certificates, makeSignedBy("server", "ca"));
    TARVO_MAKE(certificates, makeSelfSigned("pinned"));
    // QSettings writes a space in an ini key as %20, so this sets "CA Certificates" to the
    // authority's file.
    m_settings->writeIni(
        QStringLiteral("[General]\nCA%20Certificates=%1\n").arg(certificates.certificate("ca")));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "server");
    TARVO_START_NGINX(nginx);
    // Before any pin, the authority alone is enough to open the page.
    QCOMPARE(fetch(nginx.tlsUrl("/stats")).text, QString::fromLatin1(Page));

    QVERIFY(CertificatePins::trust(serverOf(nginx.tlsUrl("/")),
                                   certificates.opensslFingerprint("pinned")));
    const Outcome o = fetch(nginx.tlsUrl("/stats"));
    QVERIFY2(o.error.contains(QStringLiteral("has changed since it was trusted (now %1)")
                                  .arg(certificates.opensslFingerprint("server"))),
             qPrintable(o.error));
    // Stays at 1: the fetch after pinning is refused before its request is sent.
    QCOMPARE(nginx.requestCount("/stats"), 1);
}

void tst_CertificatePins::badPinIgnored()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "appliance");
    TARVO_START_NGINX(nginx);
    const QString server = serverOf(nginx.tlsUrl("/"));
    // trust stores even a value that is not a fingerprint; it is only rejected when a connection
    // reads it.
    QVERIFY(CertificatePins::trust(server, QStringLiteral("not a fingerprint")));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("tarvo: the trusted certificate of %1 in "
                                                   "\"Trusted Certificates\" is not a SHA-256 "
                                                   "fingerprint (\"not a fingerprint\"); it is "
                                                   "ignored")
                                        .arg(server)));
    // Two fetches: with the bad pin ignored, each fails like a server that has no pin.
    for (int i = 0; i < 2; ++i) {
        const Outcome o = fetch(nginx.tlsUrl("/stats"));
        QVERIFY2(o.error.endsWith(QStringLiteral("(SHA-256 fingerprint %1)")
                                      .arg(certificates.opensslFingerprint("appliance"))),
                 qPrintable(o.error));
    }
    QCOMPARE(nginx.requestCount("/stats"), 0);
}

void tst_CertificatePins::privateAuthority_data()
{
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QByteArray>("warning");
    QTest::addColumn<bool>("opens");
    // Only a setting naming the authority that signed the server's certificate opens the page; an
    // unreadable or non-PEM file warns and trusts nothing extra.
    QTest::newRow("no setting") << QString() << QByteArray() << false;
    QTest::newRow("the authority") << QStringLiteral("ca.pem") << QByteArray() << true;
    QTest::newRow("another authority") << QStringLiteral("other.pem") << QByteArray() << false;
    QTest::newRow("not PEM") << QStringLiteral("server.csr")
                             << QByteArray("holds no PEM certificate") << false;
    QTest::newRow("missing") << QStringLiteral("gone.pem") << QByteArray("cannot be read") << false;
}

void tst_CertificatePins::privateAuthority()
{
    QFETCH(QString, caFile);
    QFETCH(QByteArray, warning);
    QFETCH(bool, opens);
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeAuthority("ca"));
    TARVO_MAKE(certificates, makeAuthority("other"));
    TARVO_MAKE(certificates, makeSignedBy("server", "ca"));
    if (!caFile.isEmpty())
        m_settings->writeIni(QStringLiteral("[General]\nCA%20Certificates=%1/%2\n")
                                 .arg(certificates.folder(), caFile));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(warning)));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "server");
    TARVO_START_NGINX(nginx);
    const Outcome o = fetch(nginx.tlsUrl("/stats"));
    if (opens) {
        QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
        QCOMPARE(o.text, QString::fromLatin1(Page));
    } else {
        QVERIFY2(o.error.endsWith(QStringLiteral("(SHA-256 fingerprint %1)")
                                      .arg(certificates.opensslFingerprint("server"))),
                 qPrintable(o.error));
    }
}

void tst_CertificatePins::probeShowsCertificate()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    NginxServer nginx;
    nginx.addPage("/stats", Page, Login, Secret);
    nginx.setCertificate(certificates, "appliance");
    TARVO_START_NGINX(nginx);
    const ServerCertificate shown =
        CertificateProbe::fetch(CertificateProbe::httpsUrl(nginx.tlsUrl("/stats")), 10);
    QCOMPARE(shown.server, serverOf(nginx.tlsUrl("/")));
    QCOMPARE(shown.fingerprint, certificates.opensslFingerprint("appliance"));
    QCOMPARE(shown.subject, QStringLiteral("CN=127.0.0.1, O=Appliance"));
    // Self-signed, so the issuer equals the subject.
    QCOMPARE(shown.issuer, shown.subject);
    QVERIFY(shown.validFrom <= QDateTime::currentDateTimeUtc());
    QVERIFY(shown.validUntil > QDateTime::currentDateTimeUtc().addDays(1));
    // Nothing but the handshake reached the server.
    QCOMPARE(nginx.requestCount("/stats"), 0);
}

void tst_CertificatePins::probeFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain http") << "http"
                                << "does not answer with a secure connection";
    QTest::newRow("refused") << "refused"
                             << "Connection refused by 127.0.0.1:";
    QTest::newRow("silent") << "silent"
                            << "No answer from 127.0.0.1:";
    QTest::newRow("not https") << "not https"
                               << "Only an https address has a certificate";
    QTest::newRow("no host") << "no host"
                             << "Invalid address";
}

void tst_CertificatePins::probeFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    NginxServer nginx;
    nginx.addPage("/stats", Page);
    QTcpServer silent;
    QString address;
    if (kind == QLatin1String("http")) {
        TARVO_START_NGINX(nginx);
        // A plain-HTTP server addressed with https, so the handshake gets no TLS answer.
        address = nginx.url("/stats").replace(QLatin1String("http:"), QLatin1String("https:"));
    } else if (kind == QLatin1String("refused")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort());
        // Closing after learning the free port leaves nothing listening there, so the connection
        // is refused.
        silent.close();
    } else if (kind == QLatin1String("silent")) {
        // Accepts the connection and never says a word.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort());
    } else if (kind == QLatin1String("not https")) {
        address = QStringLiteral("http://127.0.0.1/stats");
    } else {
        // An https address with an empty host.
        address = QStringLiteral("https:///stats");
    }
    try {
        CertificateProbe::fetch(CertificateProbe::httpsUrl(address), 2);
        // Reached only if the probe returns instead of throwing.
        QFAIL("a certificate was read");
    } catch (const HttpError& e) {
        QVERIFY2(e.description().contains(error), qPrintable(e.description()));
    }
}

QTEST_GUILESS_MAIN(tst_CertificatePins)
#include "tst_CertificatePins.moc"
