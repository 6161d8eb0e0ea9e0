/*
 * Asks the user, at most once per database entry, whether a database that still opens with the
 * built-in key should get a key of its own, and gives it a new key on Yes. The entries already
 * asked about are kept in the user's native QSettings under Asked, newest first and capped at
 * MostRemembered. The list is written before any new key is made, so a declined or failed change
 * is never asked about again. A database whose check throws is not stored, so it is asked about on
 * a later start.
 */
#include "app/BuiltInKeyOffer.h"

#include "db/DatabaseKeys.h"
#include "ui/Dialogs.h"

#include <QSettings>

namespace BuiltInKeyOffer {
namespace {

const QString Title = QStringLiteral("Tarvo");
const QString Asked = QStringLiteral("Own Key Offered");
// The list of files asked about stays small whatever the settings file says.
constexpr int MostRemembered = 1000;

} // namespace

void offerOnce(const QString& database, QWidget* parent)
{
    const QString entry = DatabaseKeys::entryName(database);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvo"),
                       QStringLiteral("Tarvo Cobalt Monitor"));
    // Trimming on read keeps a hand-edited settings file with a huge list from making the lookup
    // or the rewrite grow with it.
    QStringList asked = settings.value(Asked).toStringList().mid(0, MostRemembered);
    if (asked.contains(entry))
        return;
    try {
        if (!DatabaseKeys::usesBuiltInKey(database))
            return;
    } catch (const EngineError&) {
        // Opening the database tells the user what is wrong with it.
        return;
    }
    const bool yes =
        Dialogs::message(parent,
                         QStringLiteral("This database uses the program's built-in key, which "
                                        "anyone can know. Give it a key of its own?"),
                         Title, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes) == QMessageBox::Yes;
    // Prepending and then trimming drops the oldest entries: with 1000 already remembered, the
    // next file asked about pushes out the first one ever asked.
    asked.prepend(entry);
    settings.setValue(Asked, asked.mid(0, MostRemembered));
    settings.sync();
    if (!yes)
        return;
    try {
        const QString place = DatabaseKeys::rekey(database);
        Dialogs::message(parent,
                         QStringLiteral("The database has a key of its own now, kept in %1. "
                                        "Without it the database cannot be opened: keep a copy "
                                        "with 'tarvo --export-key FILE'.")
                             .arg(place),
                         Title, QMessageBox::Information);
    } catch (const EngineError& e) {
        Dialogs::message(
            parent, QStringLiteral("The database keeps the built-in key: %1").arg(e.description()),
            Title, QMessageBox::Critical);
    }
}

} // namespace BuiltInKeyOffer
