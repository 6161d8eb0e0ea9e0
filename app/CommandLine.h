#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

// What a program of the package says about its command line, written once: "--help" prints it
// and the manual page is made from it at build time, so that the two cannot drift apart.
// Every program also answers the GNU options "--help" and "--version" on standard output before
// anything else starts (no display, no database needed).
namespace CommandLine {

// One option: its name ("--from", "/COMPACT"), the argument it takes ("DAY", may be empty) and
// one paragraph of what it does.
struct Option
{
    QString name;
    QString argument;
    QString text;
};

// A term and its paragraph: an exit status, a file, an example command.
struct Entry
{
    QString term;
    QString text;
};

struct Program
{
    QString name;           // "tarvo"
    QStringList synopsis;   // the arguments of each way to call it, one line each
    QString summary;        // one line of what the program does, without a full stop
    QStringList paragraphs; // the description
    QList<Option> options;  // "--help" and "--version" included
    QList<Entry> exitStatus;
    QList<Entry> files;
    QList<Entry> examples;
    QStringList seeAlso; // other pages of section 1
};

// The options every program has.
QList<Option> standardOptions();

// The exit status when args (without the program name) is exactly "--help" or "--version",
// after writing the answer to out; nothing otherwise.
std::optional<int> answerStandardOption(const QStringList& args, const Program& program,
                                        QTextStream& out);

QString helpText(const Program& program);
QString versionText(const Program& program);
// The program's manual page in section 1, as roff for man(1).
QString manPage(const Program& program, const QString& version, const QString& date);

// The arguments of main() as text, before any QCoreApplication exists.
QStringList arguments(int argc, char** argv);

} // namespace CommandLine
