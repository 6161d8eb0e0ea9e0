#include "app/HelpFiles.h"

#include <QDir>
#include <QFileInfo>

HelpFiles HelpFiles::find(const QString& programFolder)
{
    HelpFiles found;
    const QStringList folders{programFolder,
                              QDir(programFolder).filePath(QStringLiteral(TARVO_DOC_FROM_BIN))};
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString chm = dir.filePath(QStringLiteral("tvdq.chm"));
        const QString html = dir.filePath(QStringLiteral("html/index.html"));
        if (found.chm.isEmpty() && QFileInfo(chm).isFile())
            found.chm = QDir::cleanPath(chm);
        if (found.html.isEmpty() && QFileInfo(html).isFile())
            found.html = QDir::cleanPath(html);
    }
    return found;
}
