#pragma once

#include <QString>
#include <QStringList>

// The user guide as HTML pages, "html/index.html" its contents page. Looked for beside the
// program (a build folder) and then in the installed documentation folder found from the
// program's folder.
struct HelpFiles
{
    QString index;        // the contents page; empty when there is none
    QStringList searched; // the folders looked in, in order

    static HelpFiles find(const QString& programFolder);
    // What to tell the user when the guide is missing: every place that was looked in.
    QString missingMessage() const;
};
