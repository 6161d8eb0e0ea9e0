#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>

class QTemporaryDir;

// What the benchmarks share: output, failure, medians, the benchmark database, a private
// settings file and the sqlcipher shell as a baseline.
namespace Bench {

// Thrown by die(); each benchmark's main prints it and ends with status 1, so that servers it
// started are stopped on the way out.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A size or a count of rounds: full, or smoke with TARVO_BENCH_SMOKE=1, where a benchmark runs
// once on a few sites only to show that it still works (the suite runs it so); its figures
// then mean nothing.
int size(int full, int smoke);

[[noreturn]] void die(const QString& message);
// Runs a benchmark's body: a failure is printed after the program's name and gives status 1.
int guarded(const char* program, const std::function<int()>& body);
QTextStream& out();
double median(QList<double> values);
// ru_maxrss counts KiB; the goals are in MB of 10^6 bytes, given to one decimal.
double megabytes(qint64 kib);
// A text as an SQL string literal, for scripts fed to the shell.
QString sqlText(const QString& text);

// make-bench-db (beside the benchmark) writes FILE; a run cut short leaves no half-made FILE.
void makeDatabase(const QString& file, int sites, int days);
// The same, but a FILE made earlier is kept for later runs as long as its last day is still
// yesterday.
void makeDatabaseEndingYesterday(const QString& file, int sites, int days);
// Prints the database's name, its sites and days ending yesterday, and its size.
void describeDatabase(const QString& file, int sites, int days);

// A private system-scope settings file with the installation type; child processes inherit it.
void useSettingsSandbox(const QTemporaryDir& dir, const QString& installType);

struct ShellRun
{
    double seconds = 0;
    QByteArray output;
};
// The sqlcipher shell on a database, as a user would run it: the script, key first, typed on
// its standard input. Timed from its start to its end; a failure dies.
ShellRun runShell(const QString& workingFolder, const QString& database, const QString& script);
// "PRAGMA key = '...';" with the configured database password.
QString keyStatement();

struct Timed
{
    double seconds = 0;
    long maxRssKb = 0;
};
// Runs a program to its end with its own resource figures (wait4), not those of all children;
// any exit status but 0 dies. Its standard output goes to outputFile when one is named.
Timed runProgram(const QStringList& command, const QString& outputFile = QString());

} // namespace Bench
