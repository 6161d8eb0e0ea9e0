// Serves statistics pages of a few made-up sites on 127.0.0.1, for trying the program without a
// server appliance.
#include "DemoAppliance.h"
#include "DemoSites.h"
#include "db/EngineError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-demo-appliance"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Statistics pages of demo sites behind basic authentication."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8081"));
    const QCommandLineOption todayOption(
        QStringLiteral("today"),
        QStringLiteral("Pretend that today is this date; the pages show the day before."),
        QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption addOption(
        QStringLiteral("add-sites"),
        QStringLiteral("Enter the demo sites into this site database (e.g. build/Tarvo.mdb)."),
        QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(todayOption);
    parser.addOption(addOption);
    // process() answers --help and stops the program on unknown options before any value is read.
    parser.process(app);

    bool ok = false;
    // toUInt fails on text and on negative numbers; the upper bound of 65535 keeps the value
    // within quint16.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        err << "tarvo-demo-appliance: --port needs a number from 0 to 65535\n";
        return 2;
    }
    QDate today;
    if (parser.isSet(todayOption)) {
        // Only the YYYY-MM-DD form is accepted; an invalid date stops the program with status 2.
        today = QDate::fromString(parser.value(todayOption), Qt::ISODate);
        if (!today.isValid()) {
            err << "tarvo-demo-appliance: --today needs a date written YYYY-MM-DD\n";
            return 2;
        }
    }

    // A null QDate here means the appliance uses the system date on every request.
    DemoAppliance appliance(today);
    // Listening comes before adding sites, because the stored URLs carry the actual port, which is
    // only known after listen() when --port is 0.
    if (!appliance.listen(quint16(port))) {
        err << "tarvo-demo-appliance: cannot listen on 127.0.0.1:" << port << ": "
            << appliance.errorString() << "\n";
        return 1;
    }
    out << "Demo appliance listening on " << appliance.url(QStringLiteral("/")) << "\n";
    out << "Login: " << DemoAppliance::login() << "   Password: " << DemoAppliance::password()
        << "\n";
    out << "Statistics pages:\n";
    for (const DemoSite& site : DemoAppliance::sites())
        out << "  " << site.name.leftJustified(24) << appliance.url(DemoAppliance::statsPath(site))
            << "\n";
    if (parser.isSet(addOption)) {
        try {
            const int added = addDemoSites(appliance, parser.value(addOption));
            out << added << " demo site(s) added to " << parser.value(addOption) << "\n";
        } catch (const EngineError& e) {
            err << "tarvo-demo-appliance: cannot add the sites to " << parser.value(addOption)
                << ": " << e.description() << "\n";
            // If the database refuses the sites, the program exits with status 1 instead of
            // serving pages.
            return 1;
        }
    }
    out << "Stop it with Ctrl+C.\n";
    out.flush();
    // The event loop serves requests until the process is stopped.
    return app.exec();
}
