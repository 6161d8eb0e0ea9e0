/*
 * Support for benchmark programs. Sizes shrink under TARVO_BENCH_SMOKE=1, and failures are thrown
 * as Failure, which guarded turns into exit status 1. It also makes a test database through
 * make-bench-db and reuses one whose Site1 already ends yesterday. It can sandbox the settings
 * files, run the sqlcipher shell on a script, and time a child process along with its peak memory.
 */
#include "BenchSupport.h"

#include "base/Clock.h"
#include "db/AppSettings.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace Bench {

int size(int full, int smoke)
{
    // Smoke mode applies only when the variable is exactly "1"; any other value gives the full
    // size.
    return qEnvironmentVariable("TARVO_BENCH_SMOKE") == QLatin1String("1") ? smoke : full;
}

void die(const QString& message)
{
    throw Failure(message);
}

int guarded(const char* program, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const Failure& e) {
        // Only Failure is caught here; any other exception propagates past the program's body.
        QTextStream(stderr) << program << ": " << e.what() << "\n";
        return 1;
    }
}

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

double median(QList<double> values)
{
    // The list is taken by value, so sorting leaves the caller's copy alone. With an even count
    // this picks the higher middle value, for example 3 for {1, 2, 3, 4}.
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double megabytes(qint64 kib)
{
    // kib * 1024 is bytes; dividing by 1e5, rounding and dividing by 10 gives decimal megabytes to
    // one place. For example, 1536 KiB is 1572864 bytes, which gives 15.73, rounds to 16 and ends
    // as 1.6.
    return std::round(kib * 1024 / 1e5) / 10;
}

QString sqlText(const QString& text)
{
    QString quoted = text;
    // Single quotes are doubled, the SQL way of quoting text, so it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString keyStatement()
{
    return QStringLiteral("PRAGMA key = %1;\n").arg(sqlText(AppSettings::databasePassword()));
}

void makeDatabase(const QString& file, int sites, int days)
{
    // Built under a .part name and renamed into place only after make-bench-db succeeds, so a
    // failed build leaves no half-made file under the real name.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    out() << "making " << file << " ..." << Qt::endl;
    QElapsedTimer timer;
    timer.start();
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/make-bench-db");
    if (QProcess::execute(maker, {partial, QString::number(sites), QString::number(days)}) != 0)
        die(QStringLiteral("make-bench-db failed"));
    // Removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(file);
    if (!QFile::rename(partial, file))
        die(QStringLiteral("cannot rename %1").arg(partial));
    out() << "made in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
}

namespace {
// The last day stored for Site1, or an empty text when the file is no usable database.
QString lastDay(const QString& file)
{
    try {
        Database db;
        db.open(file, AppSettings::connectString());
        sqlite3_stmt* st = db.statement(QStringLiteral("SELECT max(\"Date\") FROM \"Site1\""));
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            db.failFromEngine(rc);
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } catch (const EngineError&) {
        return QString();
    }
}
} // namespace

void makeDatabaseEndingYesterday(const QString& file, int sites, int days)
{
    const QString yesterday = Clock::today().addDays(-1).toString(Qt::ISODate);
    // A missing file, or one whose last day is not yesterday, is rebuilt. Yesterday comes from
    // Clock, so a fixed clock changes which file counts as current.
    if (QFile::exists(file) && lastDay(file) == yesterday)
        return;
    makeDatabase(file, sites, days);
}

void useSettingsSandbox(const QTemporaryDir& dir, const QString& installType)
{
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("Tarvo")))
        die(QStringLiteral("no temporary folder"));
    QFile conf(dir.filePath(QStringLiteral("Tarvo/Tarvo Cobalt Monitor.conf")));
    // The key is written with %20 because QSettings ini files store the space in "Installation
    // Type" that way.
    const QByteArray text = "[General]\nInstallation%20Type=" + installType.toLatin1() + "\n";
    if (!conf.open(QIODevice::WriteOnly) || conf.write(text) < 0)
        die(QStringLiteral("cannot write %1").arg(conf.fileName()));
    // XDG_CONFIG_DIRS points the system-scope settings at the sandbox file, and XDG_CONFIG_HOME
    // points the user-scope ones at a home subfolder. XDG_RUNTIME_DIR is set only when it is
    // empty.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

ShellRun runShell(const QString& workingFolder, const QString& database, const QString& script)
{
    QProcess shell;
    shell.setWorkingDirectory(workingFolder);
    QElapsedTimer timer;
    timer.start();
    // -bail makes the shell stop at the first failing statement, and the non-zero exit is then
    // reported below.
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), database});
    if (!shell.waitForStarted())
        die(QStringLiteral("cannot start the sqlcipher shell"));
    shell.write(script.toUtf8());
    // Closing standard input ends the script, so the shell exits after the last statement;
    // waitForFinished(-1) waits without a limit.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    ShellRun run;
    // The measured time includes starting the shell and writing the script.
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.output = shell.readAllStandardOutput();
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        die(QStringLiteral("the sqlcipher shell failed: %1")
                .arg(QString::fromLocal8Bit(shell.readAllStandardError())));
    return run;
}

void describeDatabase(const QString& file, int sites, int days)
{
    out() << "database: " << file << " (" << sites << " sites, " << days
          << " days ending yesterday, " << QFile(file).size() / (1024 * 1024) << " MiB)"
          << Qt::endl;
}

Timed runProgram(const QStringList& command, const QString& outputFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputFile);
    // When outputFile is given, the child's standard output (descriptor 1) opens on it, truncated,
    // with mode 0600; otherwise the child shares this process's output.
    if (!outputFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QList<QByteArray> args;
    for (const QString& a : command)
        args << QFile::encodeName(a);
    // argv points into the byte arrays of args, which must stay alive until posix_spawn returns;
    // the list ends with the null pointer that exec requires.
    QList<char*> argv;
    for (QByteArray& a : args)
        argv << a.data();
    argv << nullptr;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first word of the command must be a path to the
    // program.
    const int spawned = posix_spawn(&pid, argv.first(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        die(QStringLiteral("cannot start %1").arg(command.first()));
    int status = 0;
    rusage usage{};
    // wait4 is retried when a signal interrupts it; its rusage supplies ru_maxrss, the child's
    // peak resident size.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            die(QStringLiteral("lost %1").arg(command.first()));
    Timed t{timer.nsecsElapsed() / 1e9, usage.ru_maxrss};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(QStringLiteral("%1 failed with status %2").arg(command.join(' ')).arg(status));
    return t;
}

} // namespace Bench
