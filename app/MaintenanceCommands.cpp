/*
 * Compacts, repairs or re-keys the database file through a MaintenanceHost, which is the window
 * or, from the command line, a FileHost. Each command asks with a Yes/No box, then closes the
 * database and disables the frame. It runs the engine operation and shows each engine error in a
 * box of its own. Finally it reopens the database, enables the frame and returns a
 * MaintenanceOutcome. runMaintenanceSwitch picks repair or compact from the start-up command line
 * and turns the outcome into an exit status.
 */
#include "app/MaintenanceCommands.h"

#include "db/DatabaseKeys.h"
#include "db/Maintenance.h"
#include "ui/Dialogs.h"

namespace MaintenanceCommands {
namespace {

// The line break put between the parts of every message text here.
const QString CR = QStringLiteral("\r");

// Any answer other than Yes counts as declining.
bool confirmed(QWidget* parent, const QString& text)
{
    return Dialogs::message(parent, text, QString(), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) == QMessageBox::Yes;
}

// One box per entry of the error, each with the headline, the engine's error number and its
// description; an error with three entries shows three boxes in a row.
void showErrors(QWidget* parent, const QString& headline, const EngineError& error,
                const QString& title, QMessageBox::Icon icon)
{
    for (const EngineErrorEntry& e : error.errors())
        Dialogs::message(parent,
                         headline + CR + QStringLiteral("Error number: ") +
                             QString::number(e.number) + CR + e.description,
                         title, icon);
}

// Picks singular or plural wording: 1 gives the one-row sentence, 3 gives "3 rows on damaged pages
// could not be read and were left out."
QString skippedText(qint64 rows)
{
    return rows == 1
               ? QStringLiteral("1 row on a damaged page could not be read and was left out.")
               : QStringLiteral("%1 rows on damaged pages could not be read and were left out.")
                     .arg(rows);
}

// From the command line there is no window: only the file is known.
class FileHost : public MaintenanceHost
{
public:
    explicit FileHost(const QString& file) : m_file(file) {}
    // Without a window there is no connection to close or reopen and no frame to enable, so these
    // do nothing.
    void closeDatabase() override {}
    void reopenDatabase() override {}
    void setFrameEnabled(bool) override {}
    // The file handed to runMaintenanceSwitch is the host's only state.
    QString databaseFile() const override { return m_file; }

private:
    QString m_file;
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
    // Declining above leaves the database open and the frame as it was; from here on both are
    // changed.
    host.closeDatabase();
    host.setFrameEnabled(false);
    // An engine failure is remembered rather than returned at once, so the database is still
    // reopened and the frame enabled.
    bool failed = false;
    try {
        Maintenance::compact(host.databaseFile());
    } catch (const EngineError& e) {
        failed = true;
        showErrors(parent, QStringLiteral("Compact unsuccessful!"), e, applicationTitle,
                   QMessageBox::Critical);
    }
    try {
        // Only a failure of reopening leaves this function by exception, and the frame is enabled
        // before it is rethrown.
        host.reopenDatabase();
    } catch (...) {
        // The window stays usable whatever the reopening says.
        host.setFrameEnabled(true);
        throw;
    }
    host.setFrameEnabled(true);
    // A failed compact has already shown its errors, so no closing message follows.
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
        // Unlike compact, declining a repair reopens the database, which the host allows while it
        // is open.
        host.reopenDatabase();
        return MaintenanceOutcome::Declined;
    }
    host.setFrameEnabled(false);
    host.closeDatabase();
    // Stays Done unless the engine throws; both branches enable the frame before their message box
    // is shown.
    MaintenanceOutcome outcome = MaintenanceOutcome::Done;
    try {
        const Maintenance::RepairReport report = Maintenance::repair(host.databaseFile());
        host.setFrameEnabled(true);
        QString text = QStringLiteral("End of repair procedure.");
        // Rows skipped on damaged pages are added below the closing text, e.g. skippedRows 4 adds
        // "4 rows on damaged pages could not be read and were left out."
        if (report.skippedRows != 0)
            text += CR + skippedText(report.skippedRows);
        Dialogs::message(parent, text, QString(), QMessageBox::Information);
    } catch (const EngineError& e) {
        outcome = MaintenanceOutcome::Failed;
        showErrors(parent, QStringLiteral("Repair unsuccessful!"), e, applicationTitle,
                   QMessageBox::NoIcon);
        host.setFrameEnabled(true);
    }
    // Reopened whatever the outcome; an exception from reopening passes to the caller with the
    // frame already enabled.
    host.reopenDatabase();
    return outcome;
}

MaintenanceOutcome ChangeKeyDb(MaintenanceHost& host, const QString& applicationTitle,
                               QWidget* parent)
{
    if (!confirmed(parent,
                   QStringLiteral("Give the database a new key of its own?") + CR + CR +
                       QStringLiteral("The file is written anew, encrypted with a new random key "
                                      "that is kept in the desktop keyring or in your key file. "
                                      "Without that key the database cannot be opened: keep a "
                                      "copy of it with 'tarvo --export-key FILE'.") +
                       CR + CR +
                       QStringLiteral("NOTE: You can also do this from the command line with "
                                      "'tarvo --rekey'.")))
        return MaintenanceOutcome::Declined;
    host.closeDatabase();
    host.setFrameEnabled(false);
    // Stays empty when rekey throws, and an empty place afterwards gives Failed.
    QString place;
    try {
        // rekey returns where the new key is kept, which the closing message names.
        place = DatabaseKeys::rekey(host.databaseFile());
    } catch (const EngineError& e) {
        showErrors(parent, QStringLiteral("Change of key unsuccessful!"), e, applicationTitle,
                   QMessageBox::Critical);
    }
    // The same order as in compact: reopen, enable the frame even if reopening throws, then
    // report.
    try {
        host.reopenDatabase();
    } catch (...) {
        host.setFrameEnabled(true);
        throw;
    }
    host.setFrameEnabled(true);
    if (place.isEmpty())
        return MaintenanceOutcome::Failed;
    Dialogs::message(
        parent, QStringLiteral("The database has a new key of its own, kept in %1.").arg(place),
        QString(), QMessageBox::Information);
    return MaintenanceOutcome::Done;
}

int runMaintenanceSwitch(const QString& commandLine, const QString& databaseFile,
                         const QString& applicationTitle)
{
    // Trimmed and upper-cased, so " /repair " matches, while two switches together or any other
    // text are no switch.
    const QString command = commandLine.trimmed().toUpper();
    // Read only after one of the two commands has set it; the other path returns -1 first.
    MaintenanceOutcome outcome;
    // With this host the commands' close, reopen and frame calls do nothing, and the boxes get no
    // parent window.
    FileHost host(databaseFile);
    if (command == QLatin1String("/REPAIR"))
        outcome = RepairDb(host, applicationTitle);
    else if (command == QLatin1String("/COMPACT"))
        outcome = CompactDb(host, applicationTitle);
    else
        return -1;
    // Both Done and Declined give 0.
    return outcome == MaintenanceOutcome::Failed ? 1 : 0;
}

} // namespace MaintenanceCommands
