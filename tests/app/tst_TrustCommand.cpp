// "tarvo --trust-certificate" and "--untrust-certificate" as an operator without a desktop
// runs them: the real program against nginx serving certificates openssl made in the test,
// followed by "tarvo --check" as the timer runs it.
#include "NginxServer.h"
#include "ProgramRun.h"
#include "TestCertificates.h"
#include "TestSupport.h"

#include "base/SettingsKeys.h"
#include "net/CertificatePins.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

using namespace TestSupport;

namespace {

// Fills the day into both ends of the covered period and sets the byte count:
// statsPage("2026/12/12", "1024") covers "2026/12/12 00:00 - 2026/12/12 23:59" with "1024" bytes.
// The result is returned as Latin-1 bytes for addPage.
QByteArray statsPage(const QString& day, const QString& bytes)
{
    return QStringLiteral("<html><body><table><tr>\n<td>Period Covered</td>\n"
                          "<td>%1 00:00 - %1 23:59</td>\n</tr><tr>\n<td>Bytes Transferred</td>\n"
                          "<td>%2</td>\n</tr></table></body></html>\n")
        .arg(day, bytes)
        .toLatin1();
}

// Returns every key in the user-scope trusted-certificates group as "key=value", so a test can
// compare the whole set of pins with exactly one expected pin, or with none.
QStringList storedPins()
{
    QSettings user(QSettings::NativeFormat, QSettings::UserScope,
                   QLatin1String(SettingsKeys::Organisation),
                   QLatin1String(SettingsKeys::Application));
    user.beginGroup(QLatin1String(SettingsKeys::TrustedCertificatesGroup));
    QStringList pins;
    for (const QString& key : user.childKeys())
        pins << key + QLatin1Char('=') + user.value(key).toString();
    return pins;
}

// The day is written as month/day/year, so QDate(2026, 12, 12) looks for "Date = #12/12/2026#" in
// Site1. The result is true when a row matches.
bool dayStored(TempDb& t, const QDate& day)
{
    DataControl& data = t.data();
    data.selectTable(QStringLiteral("Site1"));
    data.findFirst(
        QStringLiteral("Date = #%1/%2/%3#").arg(day.month()).arg(day.day()).arg(day.year()));
    return !data.noMatch();
}

} // namespace

class tst_TrustCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandLine_data();
    void commandLine();
    void trustCheckChangeUntrust();

private:
    // Held for the whole run so that the pins the program writes and storedPins reads are in the
    // same sandboxed settings.
    std::unique_ptr<SettingsSandbox> m_sandbox;
};

void tst_TrustCommand::initTestCase()
{
    // Qt finds the user's settings folder once per process: one sandbox for all tests.
    m_sandbox = std::make_unique<SettingsSandbox>();
    m_sandbox->setInstallType("User");
}

void tst_TrustCommand::init()
{
    // Starting each test and each data row with no trusted certificate keeps a pin from an earlier
    // row from spoiling the storedPins comparison.
    TestCertificates::clearTrusted();
}

void tst_TrustCommand::commandLine_data()
{
    QTest::addColumn<QString>("address");     // "tls", "plain" (http port spoken to as https),
                                              // "refused", or an address as it is
    QTest::addColumn<QString>("fingerprint"); // "right", "right lower", or as it is
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on standard output, or standard error when failing
    // When true, storedPins must afterwards hold exactly one pin: this server's key with the
    // served fingerprint.
    QTest::addColumn<bool>("stored");
    // The table expects exit code 0 when the command works, 1 when the certificate differs from
    // the given fingerprint, and 2 when the arguments or the connection stop it before any
    // comparison.
    QTest::newRow("shown only") << "tls" << QString() << 0 << "Nothing stored." << false;
    QTest::newRow("right fingerprint") << "tls"
                                       << "right" << 0 << "The certificate of 127.0.0.1:" << true;
    QTest::newRow("right fingerprint, lower case")
        << "tls"
        << "right lower" << 0 << "The certificate of 127.0.0.1:" << true;
    // Thirty-two "AB" pairs joined by colons have the form of a SHA-256 fingerprint but not the
    // value of the served certificate.
    QTest::newRow("wrong fingerprint") << "tls" << QStringList(32, QStringLiteral("AB")).join(':')
                                       << 1 << "serves a certificate with the fingerprint" << false;
    // Sixty-four hex digits without colons are refused: the fingerprint must be given in the colon
    // form.
    QTest::newRow("fingerprint without colons")
        << "tls" << QString(64, QLatin1Char('A')) << 2
        << "--fingerprint needs a SHA-256 fingerprint" << false;
    QTest::newRow("fingerprint too short")
        << "tls"
        << "AB:CD" << 2 << "--fingerprint needs a SHA-256 fingerprint" << false;
    QTest::newRow("not https") << "http://127.0.0.1/stats" << QString() << 2
                               << "Only an https address has a certificate" << false;
    QTest::newRow("not TLS") << "plain" << QString() << 2
                             << "does not answer with a secure connection" << false;
    QTest::newRow("no server") << "refused" << QString() << 2 << "Connection refused by" << false;
    QTest::newRow("no address") << "" << QString() << 2 << "Invalid address" << false;
}

void tst_TrustCommand::commandLine()
{
    QFETCH(QString, address);
    QFETCH(QString, fingerprint);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(bool, stored);
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("appliance"));
    NginxServer web;
    web.addPage("/stats", statsPage("2026/12/12", "1024"), "login1", "pass1");
    web.setCertificate(certificates, "appliance");
    TARVO_START_NGINX(web);
    // The fingerprint as openssl prints it is the reference for the arguments, for the output and
    // for the stored pin.
    const QString served = certificates.opensslFingerprint("appliance");
    QTcpServer probe;
    // The placeholder words are turned into real addresses only here, because nginx's ports are
    // known only once it runs.
    if (address == QLatin1String("tls")) {
        address = web.tlsUrl("/stats");
    } else if (address == QLatin1String("plain")) {
        address = web.url("/stats").replace(QLatin1String("http:"), QLatin1String("https:"));
    } else if (address == QLatin1String("refused")) {
        // Port 0 lets the system pick a free port, and once the listener is closed nothing answers
        // there, so the connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("https://127.0.0.1:%1/").arg(probe.serverPort());
        probe.close();
    }
    if (fingerprint == QLatin1String("right"))
        fingerprint = served;
    else if (fingerprint == QLatin1String("right lower"))
        fingerprint = served.toLower();

    QStringList arguments{QStringLiteral("--trust-certificate"), address};
    // Without a fingerprint the certificate is only shown, as in the "shown only" row.
    if (!fingerprint.isEmpty())
        arguments << QStringLiteral("--fingerprint") << fingerprint;
    TempDb t;
    const ProgramOutcome o = runBeside(t.folder(), arguments);
    QVERIFY2(o.exitCode == exitCode, qPrintable(o.out + o.err));
    QVERIFY2((exitCode == 0 ? o.out : o.err).contains(says), qPrintable(o.out + o.err));
    // Rows that end with code 2 make no claim about the certificate. Codes 0 and 1 must print its
    // fingerprint, subject, issuer and validity.
    if (exitCode != 2) {
        QVERIFY2(o.out.contains(QStringLiteral("SHA-256 fingerprint: %1\n").arg(served)),
                 qPrintable(o.out));
        QVERIFY2(o.out.contains(QLatin1String("Subject: CN=127.0.0.1, O=Appliance\n")),
                 qPrintable(o.out));
        QVERIFY2(o.out.contains(QLatin1String("Issuer: CN=127.0.0.1, O=Appliance\n")),
                 qPrintable(o.out));
        QVERIFY2(o.out.contains(QLatin1String("Valid until: ")), qPrintable(o.out));
    }
    // A mismatch must name both the served fingerprint and the given one.
    if (exitCode == 1)
        QVERIFY2(o.err.contains(served) && o.err.contains(fingerprint), qPrintable(o.err));
    // Even for the lower-case row, the stored value is the served fingerprint as openssl prints
    // it, under the server key of the address.
    QCOMPARE(storedPins(),
             stored ? QStringList{CertificatePins::serverKey(QUrl(address)) + '=' + served}
                    : QStringList());
    // Trusting only fetches the certificate; it never requests the page.
    QCOMPARE(web.requestCount("/stats"), 0);
}

void tst_TrustCommand::trustCheckChangeUntrust()
{
    TestCertificates certificates;
    TARVO_MAKE(certificates, makeSelfSigned("first"));
    // A second certificate lets the same server present a different one later.
    TARVO_MAKE(certificates, makeSelfSigned("second"));
    NginxServer web;
    web.addPage("/stats", statsPage("2026/12/12", "1024"), "login1", "pass1");
    web.setCertificate(certificates, "first");
    TARVO_START_NGINX(web);
    const QString first = certificates.opensslFingerprint("first");
    const QString address = web.tlsUrl("/stats");
    const QString server = CertificatePins::serverKey(QUrl(address));
    TempDb t;
    t.addSite(1, "appliance", address, true, true);
    // The test's database is closed before each run of the program and reopened afterwards to read
    // what the run stored.
    t.db().close();

    // The check names the fingerprint to compare.
    ProgramOutcome o = runBeside(t.folder(), {QStringLiteral("--check")});
    // Before any trust, the check of the self-signed server fails with exit code 1.
    QVERIFY2(o.exitCode == 1, qPrintable(o.out + o.err));
    QVERIFY2(o.out.contains(QStringLiteral("(SHA-256 fingerprint %1)").arg(first)),
             qPrintable(o.out + o.err));

    o = runBeside(t.folder(), {"--trust-certificate", address, "--fingerprint", first});
    QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
    // With the pin in place the check succeeds, and dayStored confirms that the day from the page
    // was saved.
    o = runBeside(t.folder(), {QStringLiteral("--check")});
    QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
    t.reopen();
    QVERIFY(dayStored(t, QDate(2026, 12, 12)));
    t.db().close();

    // Another certificate at the same server: refused, naming the new fingerprint.
    web.setCertificate(certificates, "second");
    QVERIFY2(web.restart(), qPrintable(web.errorString()));
    o = runBeside(t.folder(), {QStringLiteral("--check")});
    QVERIFY2(o.exitCode == 1, qPrintable(o.out + o.err));
    QVERIFY2(o.out.contains(QStringLiteral("the certificate of %1 has changed since it was "
                                           "trusted (now %2)")
                                .arg(server, certificates.opensslFingerprint("second"))),
             qPrintable(o.out + o.err));
    // The count stays at one, from the successful check: the two refused checks never asked for
    // the page.
    QCOMPARE(web.requestCount("/stats"), 1);

    // Untrusting by address alone removes the pin.
    o = runBeside(t.folder(), {QStringLiteral("--untrust-certificate"), address});
    QVERIFY2(o.exitCode == 0, qPrintable(o.out + o.err));
    QCOMPARE(storedPins(), QStringList());
    // A second untrust, run after the pin is gone and now with a fingerprint, exits with code 2.
    o = runBeside(t.folder(), {"--untrust-certificate", address, "--fingerprint", first});
    QVERIFY2(o.exitCode == 2, qPrintable(o.out + o.err));
}

QTEST_GUILESS_MAIN(tst_TrustCommand)
#include "tst_TrustCommand.moc"
