#include "app/CommandLine.h"

#include <QFile>
#include <QTextStream>

namespace CommandLine {

QString helpText(const Program& program)
{
    QString text = QStringLiteral("Usage: %1 %2\n%3\n\n%4")
                       .arg(program.name, program.usage, program.summary, program.options);
    text += QStringLiteral("  --help        display this help and exit\n"
                           "  --version     output version information and exit\n");
    if (!program.epilogue.isEmpty())
        text += QLatin1Char('\n') + program.epilogue;
    return text;
}

QString versionText(const Program& program)
{
    return QStringLiteral("%1 (Tarvo Cobalt Monitor) %2\n")
        .arg(program.name, QStringLiteral(TARVO_VERSION));
}

std::optional<int> answerStandardOption(const QStringList& args, const Program& program,
                                        QTextStream& out)
{
    if (args == QStringList{QStringLiteral("--help")})
        out << helpText(program);
    else if (args == QStringList{QStringLiteral("--version")})
        out << versionText(program);
    else
        return std::nullopt;
    out.flush();
    return 0;
}

QStringList arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

} // namespace CommandLine
