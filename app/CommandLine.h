#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

// The GNU options "--help" and "--version" that every program of the package answers on
// standard output before anything else starts (no display, no database needed).
namespace CommandLine {

struct Program
{
    QString name;     // "tarvo"
    QString usage;    // the lines after "Usage: ", arguments only
    QString summary;  // one sentence of what the program does
    QString options;  // the program's own options, one per line, indented
    QString epilogue; // further paragraphs, may be empty
};

// The exit status when args (without the program name) is exactly "--help" or "--version",
// after writing the answer to out; nothing otherwise.
std::optional<int> answerStandardOption(const QStringList& args, const Program& program,
                                        QTextStream& out);

QString helpText(const Program& program);
QString versionText(const Program& program);

// The arguments of main() as text, before any QCoreApplication exists.
QStringList arguments(int argc, char** argv);

} // namespace CommandLine
