#include "app/TarvoApplication.h"

#include "app/CheckCommand.h"
#include "app/ExportCommand.h"
#include "app/MaintenanceCommands.h"
#include "app/frmMain.h"
#include "db/ModRegistry.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>

int runTarvo(int argc, char** argv)
{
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
            if (check)
                return CheckCommand::run(QCoreApplication::arguments(),
                                         QCoreApplication::applicationDirPath());
            return ExportCommand::run(
                QCoreApplication::arguments(),
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tarvo.mdb")));
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    // The window may live in the tray with no window shown; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    ModRegistry::setErrorReporter([](const QString& text, const QString& title) {
        Dialogs::message(nullptr, text, title, QMessageBox::NoIcon);
    });

    const int maintenance = MaintenanceCommands::runMaintenanceSwitch(
        QApplication::arguments().mid(1).join(QLatin1Char(' ')),
        QCoreApplication::applicationDirPath(), frmMain::applicationTitle());
    if (maintenance >= 0)
        return maintenance;

    frmMain window;
    if (!window.startUp())
        return 1;
    // Storing a new login at start-up ends the program.
    if (window.isUnloaded())
        return 0;
    window.showAfterStartUp();
    return app.exec();
}
