// Makes a new installation: an empty site database, or the installation type setting.
#include "app/CommandLine.h"
#include "app/ProgramTexts.h"
#include "db/AppSettings.h"
#include "db/DatabaseKeys.h"
#include "db/EngineError.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
int usage(QTextStream& err)
{
    err << "Usage: tarvo-setup FILE\n"
           "  or:  tarvo-setup --installation-type Admin|User\n"
           "Try 'tarvo-setup --help' for more information.\n";
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QTextStream out(stdout);
    // When the arguments hold a standard option, its exit status is returned before any
    // QCoreApplication is created.
    if (const auto status = CommandLine::answerStandardOption(CommandLine::arguments(argc, argv),
                                                              ProgramTexts::tarvoSetup(), out))
        return *status;
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // mid(1) drops the program name.
    const QStringList args = app.arguments().mid(1);

    if (args.size() == 2 && args.at(0) == QLatin1String("--installation-type")) {
        const QString type = args.at(1);
        // The type must be exactly "Admin" or "User", and case counts.
        if (type != QLatin1String("Admin") && type != QLatin1String("User"))
            return usage(err);
        QString file;
        // file receives the path of the settings file, which both the error and the success
        // message report.
        if (!AppSettings::setSystemValue(QLatin1String(SettingsKeys::InstallationType), type,
                                         &file)) {
            err << "tarvo-setup: could not write " << file << "\n";
            return 1;
        }
        out << "Installation Type set to " << type << " in " << file << "\n";
        return 0;
    }
    // A lone argument starting with '-' is a usage error, so a mistyped option is never taken as a
    // database file name.
    if (args.size() != 1 || args.at(0).startsWith(QLatin1Char('-')))
        return usage(err);

    QString keyPlace;
    try {
        // createNew reports failure by throwing EngineError and returns where the new database's
        // key is kept.
        keyPlace = DatabaseKeys::createNew(args.at(0));
    } catch (const EngineError& e) {
        err << "tarvo-setup: " << e.description() << "\n";
        return 1;
    }
    out << "Created " << args.at(0) << "\nIts key is kept in " << keyPlace << ".\n";
    return 0;
}
