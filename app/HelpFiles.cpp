/*
 * Looks for the guide's contents page first in the program folder's html folder, then in the one
 * reached through TARVO_DOC_FROM_BIN, and stops at the first that holds index.html. Every folder
 * tried is recorded for missingMessage.
 */
#include "app/HelpFiles.h"

#include <QDir>
#include <QFileInfo>

HelpFiles HelpFiles::find(const QString& programFolder)
{
    HelpFiles found;
    const QStringList folders{programFolder,
                              QDir(programFolder).filePath(QStringLiteral(TARVO_DOC_FROM_BIN))};
    for (const QString& folder : folders) {
        const QString html = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("html")));
        // Recorded before the test, so searched ends with the folder where the page was found.
        found.searched << html;
        const QString index = QDir(html).filePath(QStringLiteral("index.html"));
        if (QFileInfo(index).isFile()) {
            found.index = index;
            break;
        }
    }
    return found;
}

QString HelpFiles::missingMessage() const
{
    QStringList places;
    for (const QString& folder : searched)
        places << QStringLiteral("  ") + QDir::toNativeSeparators(folder);
    return QStringLiteral("The user guide was not found. Its contents page index.html was looked "
                          "for in:\n%1\n\nReinstalling the program puts it back.")
        .arg(places.join(QLatin1Char('\n')));
}
