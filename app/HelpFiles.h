#pragma once

#include <QString>

// The user guide: the compiled help file "tvdq.chm" and the same pages as HTML ("html/index.html"
// beside it). Looked for beside the program (a build folder) and then in the installed
// documentation folder found from the program's folder.
struct HelpFiles
{
    QString chm;  // empty when there is none
    QString html; // empty when there is none

    static HelpFiles find(const QString& programFolder);
};
