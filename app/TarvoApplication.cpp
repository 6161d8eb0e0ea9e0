#include "app/TarvoApplication.h"

#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/DatabaseSetup.h"
#include "app/ExportCommand.h"
#include "app/MaintenanceCommands.h"
#include "app/ProgramTexts.h"
#include "app/frmMain.h"
#include "db/DatabaseLocation.h"
#include "db/ModRegistry.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QTextStream>

int runTarvo(int argc, char** argv)
{
    // Answered before any display is needed: packaging checks run these without one.
    QTextStream out(stdout);
    if (const auto status = CommandLine::answerStandardOption(CommandLine::arguments(argc, argv),
                                                              ProgramTexts::tarvo(), out))
        return *status;

    // Commands for scripts run without a display and without the window.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const bool check = CheckCommand::wanted(arguments);
        if (check || ExportCommand::wanted(arguments)) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
            QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
            const DatabaseLocation location =
                DatabaseLocation::find(QCoreApplication::applicationDirPath());
            if (!location.problem().isEmpty()) {
                QTextStream(stderr) << "tarvo: " << location.problem() << "\n";
                // A check run's own status for a database that cannot be opened.
                return check ? 2 : 1;
            }
            if (check)
                return CheckCommand::run(QCoreApplication::arguments(), location.path());
            return ExportCommand::run(QCoreApplication::arguments(), location.path());
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tarvo"));
    // The window may live in the tray with no window shown; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    ModRegistry::setErrorReporter([](const QString& text, const QString& title) {
        Dialogs::message(nullptr, text, title, QMessageBox::NoIcon);
    });

    const DatabaseLocation location =
        DatabaseLocation::find(QCoreApplication::applicationDirPath());
    if (!location.problem().isEmpty()) {
        Dialogs::message(nullptr, location.problem(), QStringLiteral("Tarvo"),
                         QMessageBox::Critical);
        return 1;
    }
    const int maintenance = MaintenanceCommands::runMaintenanceSwitch(
        QApplication::arguments().mid(1).join(QLatin1Char(' ')), location.path(),
        frmMain::applicationTitle());
    if (maintenance >= 0)
        return maintenance;
    if (DatabaseSetup::prepare(location).isEmpty())
        return 1;

    frmMain window;
    if (!window.startUp())
        return 1;
    // Storing a new login at start-up ends the program.
    if (window.isUnloaded())
        return 0;
    window.showAfterStartUp();
    return app.exec();
}
