#include "app/TarvoApplication.h"

#include "app/BuiltInKeyOffer.h"
#include "app/CheckCommand.h"
#include "app/CommandLine.h"
#include "app/DatabaseSetup.h"
#include "app/ExportCommand.h"
#include "app/KeyCommands.h"
#include "app/MaintenanceCommands.h"
#include "app/ProgramTexts.h"
#include "app/SingleInstance.h"
#include "app/SitesCommand.h"
#include "app/TrustCommand.h"
#include "app/frmMain.h"
#include "db/DatabaseLocation.h"
#include "db/ModRegistry.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <optional>

namespace {

// Hands this start over to the program already running for the database: the status to end
// with, or nothing when this program is the one to run.
std::optional<int> handOver(SingleInstance& instance, const QString& database)
{
    switch (instance.claim()) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        Dialogs::message(nullptr,
                         QStringLiteral("Tarvo is already running for the site database %1, but it "
                                        "does not answer. Nothing was started: end that program, "
                                        "or wait for it, then start Tarvo again.")
                             .arg(QDir::toNativeSeparators(database)),
                         QStringLiteral("Tarvo"), QMessageBox::Critical);
        return 1;
    case SingleInstance::Outcome::Unavailable:
        QTextStream(stderr) << "tarvo: later starts cannot hand over to this program: "
                            << instance.problem() << "\n";
        return std::nullopt;
    case SingleInstance::Outcome::Claimed:
        return std::nullopt;
    }
    return std::nullopt;
}

// Until the window is there, a later start brings the start-up question forward.
void raiseStartUpQuestion()
{
    if (QWidget* question = QApplication::activeModalWidget()) {
        question->raise();
        question->activateWindow();
    }
}

} // namespace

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
        if (TrustCommand::wanted(arguments)) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
            QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
            return TrustCommand::run(QCoreApplication::arguments());
        }
        const bool check = CheckCommand::wanted(arguments);
        const bool key = KeyCommands::wanted(arguments);
        const bool sites = SitesCommand::wanted(arguments);
        if (check || key || sites || ExportCommand::wanted(arguments)) {
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
            QCoreApplication::setOrganizationName(QStringLiteral("Tarvo"));
            const DatabaseLocation location =
                DatabaseLocation::find(QCoreApplication::applicationDirPath());
            if (!location.problem().isEmpty()) {
                QTextStream(stderr) << "tarvo: " << location.problem() << "\n";
                // A check run's own status for a database that cannot be opened.
                return check || SitesCommand::importWanted(arguments) ? 2 : 1;
            }
            if (check)
                return CheckCommand::run(QCoreApplication::arguments(), location.path());
            if (key)
                return KeyCommands::run(QCoreApplication::arguments(), location.path());
            if (sites)
                return SitesCommand::run(QCoreApplication::arguments(), location.path());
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
    // One window per user and database: a later start brings the running one forward.
    SingleInstance instance(location.path());
    if (const auto status = handOver(instance, location.path()))
        return *status;
    const auto startUpQuestion =
        QObject::connect(&instance, &SingleInstance::showRequested, &app, &raiseStartUpQuestion);
    if (DatabaseSetup::prepare(location).isEmpty())
        return 1;
    BuiltInKeyOffer::offerOnce(location.path());

    frmMain window;
    if (!window.startUp())
        return 1;
    // Storing a new login at start-up ends the program.
    if (window.isUnloaded())
        return 0;
    QObject::disconnect(startUpQuestion);
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &frmMain::bringForward);
    window.showAfterStartUp();
    return app.exec();
}
