// Writes the manual pages of the package's programs from the texts their "--help" prints.
//   tarvo-manpage FOLDER VERSION DATE
#include "app/CommandLine.h"
#include "app/ProgramTexts.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    const QStringList args = CommandLine::arguments(argc, argv);
    QTextStream err(stderr);
    // Exactly three arguments are required; the version and date are passed to manPage unchanged.
    if (args.size() != 3) {
        err << "Usage: tarvo-manpage FOLDER VERSION DATE\n";
        return 2;
    }
    const QDir folder(args.at(0));
    for (const CommandLine::Program& program :
         {ProgramTexts::tarvo(), ProgramTexts::tarvoSetup()}) {
        // Each program gets the file "<name>.1" inside FOLDER.
        QFile page(folder.filePath(program.name + QStringLiteral(".1")));
        // An existing page is overwritten; the first failure stops with status 1, and pages
        // already written are kept.
        if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err << "tarvo-manpage: cannot write " << page.fileName() << ": " << page.errorString()
                << "\n";
            return 1;
        }
        page.write(CommandLine::manPage(program, args.at(1), args.at(2)).toUtf8());
    }
    return 0;
}
