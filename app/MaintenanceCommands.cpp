#include "app/MaintenanceCommands.h"

#include "db/Maintenance.h"
#include "ui/Dialogs.h"

namespace MaintenanceCommands {
namespace {

const QString CR = QStringLiteral("\r");

bool confirmed(QWidget* parent, const QString& text)
{
    return Dialogs::message(parent, text, QString(), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) == QMessageBox::Yes;
}

void showErrors(QWidget* parent, const QString& headline, const EngineError& error,
                const QString& title, QMessageBox::Icon icon)
{
    for (const EngineErrorEntry& e : error.errors())
        Dialogs::message(parent,
                         headline + CR + QStringLiteral("Error number: ") +
                             QString::number(e.number) + CR + e.description,
                         title, icon);
}

QString skippedText(qint64 rows)
{
    return rows == 1
               ? QStringLiteral("1 row on a damaged page could not be read and was left out.")
               : QStringLiteral("%1 rows on damaged pages could not be read and were left out.")
                     .arg(rows);
}

// From the command line there is no window: only the folder is known.
class FolderHost : public MaintenanceHost
{
public:
    explicit FolderHost(const QString& folder) : m_folder(folder) {}
    void closeDatabase() override {}
    void reopenDatabase() override {}
    void setFrameEnabled(bool) override {}
    QString programFolder() const override { return m_folder; }

private:
    QString m_folder;
};

} // namespace

MaintenanceOutcome CompactDb(MaintenanceHost& host, const QString& applicationTitle,
                             QWidget* parent)
{
    if (!confirmed(parent,
                   QStringLiteral("Compact the database?") + CR + CR +
                       QStringLiteral("NOTE: You can also compact from the DOS prompt by "
                                      "adding a '/COMPACT' after typing the program name.")))
        return MaintenanceOutcome::Declined;
    host.closeDatabase();
    host.setFrameEnabled(false);
    bool failed = false;
    try {
        Maintenance::compact(host.programFolder());
    } catch (const EngineError& e) {
        failed = true;
        showErrors(parent, QStringLiteral("Compact unsuccessful!"), e, applicationTitle,
                   QMessageBox::Critical);
    }
    try {
        host.reopenDatabase();
    } catch (...) {
        // The window stays usable whatever the reopening says.
        host.setFrameEnabled(true);
        throw;
    }
    host.setFrameEnabled(true);
    if (failed)
        return MaintenanceOutcome::Failed;
    Dialogs::message(parent, QStringLiteral("End of compact procedure."), QString(),
                     QMessageBox::Information);
    return MaintenanceOutcome::Done;
}

MaintenanceOutcome RepairDb(MaintenanceHost& host, const QString& applicationTitle, QWidget* parent)
{
    if (!confirmed(parent,
                   QStringLiteral("Repair the database? You ONLY want to do this if it is "
                                  "corrupt.") +
                       CR + CR +
                       QStringLiteral("NOTE: You can also repair from the DOS prompt by adding a "
                                      "'/REPAIR' after typing the program name."))) {
        host.reopenDatabase();
        return MaintenanceOutcome::Declined;
    }
    host.setFrameEnabled(false);
    host.closeDatabase();
    MaintenanceOutcome outcome = MaintenanceOutcome::Done;
    try {
        const Maintenance::RepairReport report = Maintenance::repair(host.programFolder());
        host.setFrameEnabled(true);
        QString text = QStringLiteral("End of repair procedure.");
        if (report.skippedRows != 0)
            text += CR + skippedText(report.skippedRows);
        Dialogs::message(parent, text, QString(), QMessageBox::Information);
    } catch (const EngineError& e) {
        outcome = MaintenanceOutcome::Failed;
        showErrors(parent, QStringLiteral("Repair unsuccessful!"), e, applicationTitle,
                   QMessageBox::NoIcon);
        host.setFrameEnabled(true);
    }
    host.reopenDatabase();
    return outcome;
}

int runMaintenanceSwitch(const QString& commandLine, const QString& folder,
                         const QString& applicationTitle)
{
    const QString command = commandLine.trimmed().toUpper();
    MaintenanceOutcome outcome;
    FolderHost host(folder);
    if (command == QLatin1String("/REPAIR"))
        outcome = RepairDb(host, applicationTitle);
    else if (command == QLatin1String("/COMPACT"))
        outcome = CompactDb(host, applicationTitle);
    else
        return -1;
    return outcome == MaintenanceOutcome::Failed ? 1 : 0;
}

} // namespace MaintenanceCommands
