/*
 * Runs the command-line program as a child process and collects its exit code and output. A run
 * that times out or crashes is killed, keeps exit code -1, and reports through err.
 */
#include "ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

ProgramOutcome runBeside(const QString& folder, const QStringList& arguments)
{
    const QString program = folder + QStringLiteral("/tarvo");
    // The copy is made only when the folder has no program yet, so later runs in the same folder
    // reuse it.
    if (!QFile::exists(program))
        QFile::copy(qEnvironmentVariable("TARVO_BUILD_DIR") + QStringLiteral("/tarvo"), program);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramOutcome o;
    if (!process.waitForFinished(90000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        o.err = QStringLiteral("did not end by itself: ") + process.errorString() +
                QLatin1Char('\n') + QString::fromUtf8(process.readAllStandardError().right(4000));
        return o;
    }
    o.exitCode = process.exitCode();
    o.out = QString::fromUtf8(process.readAllStandardOutput());
    o.err = QString::fromUtf8(process.readAllStandardError());
    return o;
}
