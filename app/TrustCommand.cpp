/*
 * Runs the --trust-certificate and --untrust-certificate commands from a console. wanted only
 * looks for either option's prefix. run then parses the whole command line with QCommandLineParser
 * and turns the address into an https URL. It then either drops the server's pin, or fetches the
 * served certificate, prints its details and stores its fingerprint as the pin when it matches the
 * one given with --fingerprint. Messages go to standard error with a "tarvo: " prefix, and results
 * go to standard output.
 */
#include "app/TrustCommand.h"

#include "net/CertificatePins.h"
#include "net/CertificateProbe.h"

#include <QCommandLineParser>
#include <cstdio>

namespace TrustCommand {
namespace {

// Long enough for a slow appliance to finish its handshake.
constexpr int ProbeSeconds = 30;

void say(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarvo: ") + message + QLatin1Char('\n')), stderr);
}

void print(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
}

// Outside text quoted in a message: never more than a short prefix.
QString quoted(const QString& text)
{
    // Runs of whitespace are folded to one space first, so a quoted argument stays on one line;
    // text longer than 40 characters is cut to 40, followed by an ellipsis.
    const qsizetype limit = 40;
    const QString simple = text.simplified();
    return QLatin1Char('"') +
           (simple.size() > limit ? simple.left(limit) + QChar(0x2026) : simple) + QLatin1Char('"');
}

// Thrown by the command-line checks, so that every rejected form ends in one place with status 2.
struct Usage
{
    QString error;
};

} // namespace

// A prefix match, so "--trust-certificate=URL" is found as well; arguments[0], the program itself,
// is skipped.
bool wanted(const QStringList& arguments)
{
    const QStringList options = arguments.mid(1);
    for (const QString& a : options)
        if (a.startsWith(QLatin1String("--trust-certificate")) ||
            a.startsWith(QLatin1String("--untrust-certificate")))
            return true;
    return false;
}

int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption trustOption(QStringLiteral("trust-certificate"), QString(),
                                         QStringLiteral("URL"));
    const QCommandLineOption untrustOption(QStringLiteral("untrust-certificate"), QString(),
                                           QStringLiteral("URL"));
    const QCommandLineOption fingerprintOption(QStringLiteral("fingerprint"), QString(),
                                               QStringLiteral("FP"));
    parser.addOptions({trustOption, untrustOption, fingerprintOption});
    try {
        if (!parser.parse(arguments))
            throw Usage{parser.errorText()};
        if (!parser.positionalArguments().isEmpty())
            throw Usage{QStringLiteral("unexpected argument %1")
                            .arg(quoted(parser.positionalArguments().first()))};
        // The parser keeps every repetition, and value() would take just one of them, so each
        // option is refused when it is given more than once.
        for (const QCommandLineOption* o : {&trustOption, &untrustOption, &fingerprintOption})
            if (parser.values(*o).size() > 1)
                throw Usage{QStringLiteral("--%1 is given more than once").arg(o->names().first())};
        // Both options set and neither set are refused alike.
        if (parser.isSet(trustOption) == parser.isSet(untrustOption))
            throw Usage{QStringLiteral("give either --trust-certificate or --untrust-certificate")};
        if (parser.isSet(untrustOption) && parser.isSet(fingerprintOption))
            throw Usage{QStringLiteral("--fingerprint goes with --trust-certificate only")};
    } catch (const Usage& usage) {
        say(usage.error);
        return 2;
    }

    const bool trusting = parser.isSet(trustOption);
    const QString address = parser.value(trusting ? trustOption : untrustOption);
    QUrl url;
    try {
        url = CertificateProbe::httpsUrl(address);
    } catch (const HttpError& e) {
        say(QStringLiteral("%1: %2").arg(e.description(), quoted(address)));
        return 2;
    }
    const QString server = CertificatePins::serverKey(url);

    // Untrusting needs no connection to the server.
    if (!trusting) {
        if (!CertificatePins::untrust(server)) {
            say(QStringLiteral("the settings file cannot be written; nothing changed"));
            return 1;
        }
        print(QStringLiteral("No certificate of %1 is trusted now.").arg(server));
        return 0;
    }

    QString wantedFingerprint;
    if (parser.isSet(fingerprintOption)) {
        // An unusable fingerprint is refused before the server is contacted.
        wantedFingerprint = CertificatePins::normalFingerprint(parser.value(fingerprintOption));
        if (wantedFingerprint.isEmpty()) {
            say(QStringLiteral("--fingerprint needs a SHA-256 fingerprint written as openssl "
                               "writes it (32 hex pairs joined by colons), not %1")
                    .arg(quoted(parser.value(fingerprintOption))));
            return 2;
        }
    }

    ServerCertificate shown;
    try {
        shown = CertificateProbe::fetch(url, ProbeSeconds);
    } catch (const HttpError& e) {
        say(e.description());
        return 2;
    }
    print(QStringLiteral("Server: %1").arg(shown.server));
    print(QStringLiteral("Subject: %1").arg(shown.subject));
    print(QStringLiteral("Issuer: %1").arg(shown.issuer));
    print(QStringLiteral("Valid from: %1").arg(CertificateProbe::dateText(shown.validFrom)));
    print(QStringLiteral("Valid until: %1").arg(CertificateProbe::dateText(shown.validUntil)));
    print(QStringLiteral("SHA-256 fingerprint: %1").arg(shown.fingerprint));

    // Without --fingerprint the run only shows the certificate, stores nothing and still ends with
    // 0.
    if (wantedFingerprint.isEmpty()) {
        print(QStringLiteral("Nothing stored. Compare the fingerprint with the one the server's "
                             "console shows; if they are the same, run again with "
                             "--fingerprint %1")
                  .arg(shown.fingerprint));
        return 0;
    }
    // A different served fingerprint stores nothing and ends with 1, not 2, since the command line
    // itself was right.
    if (wantedFingerprint != shown.fingerprint) {
        say(QStringLiteral("%1 serves a certificate with the fingerprint %2, not %3; nothing "
                           "stored")
                .arg(shown.server, shown.fingerprint, wantedFingerprint));
        return 1;
    }
    // The pin is stored under the server name the probe reports, not under the key derived from
    // the address above.
    if (!CertificatePins::trust(shown.server, shown.fingerprint)) {
        say(QStringLiteral("the settings file cannot be written; nothing stored"));
        return 1;
    }
    print(QStringLiteral("The certificate of %1 is trusted.").arg(shown.server));
    return 0;
}

} // namespace TrustCommand
