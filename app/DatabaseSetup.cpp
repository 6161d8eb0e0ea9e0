/*
 * Decides which database file the program opens at start. A location with a problem ends the
 * program after an error box, and an existing file is returned untouched. A missing file is made
 * with DatabaseKeys::createNew, but only after the user answers Yes. Every path that returns an
 * empty string first shows a message saying why, so the caller only has to end.
 */
#include "app/DatabaseSetup.h"

#include "db/DatabaseKeys.h"
#include "db/DatabaseLocation.h"
#include "db/EngineError.h"
#include "ui/Dialogs.h"

#include <QDir>

namespace DatabaseSetup {
namespace {
const QString Title = QStringLiteral("Tarvo");

// One place per line, indented four spaces and written with the platform's separators, so the list
// sits under the message text.
QString listed(const QStringList& paths)
{
    QStringList lines;
    for (const QString& p : paths)
        lines << QStringLiteral("    ") + QDir::toNativeSeparators(p);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QString prepare(const DatabaseLocation& location, QWidget* parent)
{
    if (!location.problem().isEmpty()) {
        Dialogs::message(parent, location.problem(), Title, QMessageBox::Critical);
        return QString();
    }
    if (location.exists())
        return location.path();

    const QString path = QDir::toNativeSeparators(location.path());
    // Any answer but Yes ends the program, after a second box that lists the places looked in.
    if (Dialogs::message(parent,
                         QStringLiteral("There is no site database yet. It looked for one "
                                        "in:\n%1\n\nMake a new, empty one here?\n    %2")
                             .arg(listed(location.placesLooked()), path),
                         Title, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes) != QMessageBox::Yes) {
        Dialogs::message(parent,
                         QStringLiteral("The program ends: it has no site database. It looked "
                                        "for one in:\n%1")
                             .arg(listed(location.placesLooked())),
                         Title, QMessageBox::Information);
        return QString();
    }
    try {
        DatabaseKeys::createNew(location.path());
    } catch (const EngineError& e) {
        Dialogs::message(
            parent,
            QStringLiteral("The new site database could not be made:\n%1").arg(e.description()),
            Title, QMessageBox::Critical);
        return QString();
    }
    return location.path();
}

} // namespace DatabaseSetup
