/*
 * Turns one Program description into three outputs: help text wrapped to HelpWidth columns, a roff
 * manual page, and a version line. helpText and manPage walk the same fields in the same order, so
 * both show the same content: synopsis, summary, paragraphs, options and the Entry lists. The help
 * text is laid out by wrapped, and every piece of text placed in the page is escaped by roff.
 * answerStandardOption lets a program answer --help or --version from its arguments alone, and
 * arguments turns argv into text.
 */
#include "app/CommandLine.h"

#include <QFile>
#include <QTextStream>

namespace CommandLine {

namespace {
constexpr int HelpWidth = 79;
constexpr int TextIndent = 8;

// Wraps a paragraph into lines of at most HelpWidth characters, each after indent spaces.
QString wrapped(const QString& text, int indent)
{
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Breaks before a word that would pass the width. With indent 8 and a 68-character line, a
        // 3-letter word needs 8+68+1+3=80 columns, so it starts a new line. A word longer than the
        // width is never split: it goes on a line of its own.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > HelpWidth) {
            out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        out += QString(indent, QLatin1Char(' ')) + line + QLatin1Char('\n');
    return out;
}

QString optionHead(const Option& option)
{
    return option.argument.isEmpty() ? option.name
                                     : option.name + QLatin1Char(' ') + option.argument;
}

// Text for roff: a backslash and a minus are written as escapes, a leading dot or quote is
// kept from being read as a request.
QString roff(const QString& text)
{
    QString out = text;
    // The backslash must be escaped first. Done after the minus, it would also rewrite the
    // backslash of each \- just inserted.
    out.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    out.replace(QLatin1Char('-'), QLatin1String("\\-"));
    // \& is a zero-width escape that puts something before the dot or quote, so roff reads the
    // line as text and not as a request.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QLatin1String("\\&"));
    return out;
}

QString roffEntries(const QList<Entry>& entries, bool boldTerm)
{
    QString out;
    // Each entry becomes a .TP tagged paragraph. manPage asks for a bold term for exit statuses
    // and examples, and an italic term for files.
    for (const Entry& entry : entries)
        out += QStringLiteral(".TP\n") +
               (boldTerm ? QStringLiteral(".B ") : QStringLiteral(".I ")) + roff(entry.term) +
               QLatin1Char('\n') + roff(entry.text) + QLatin1Char('\n');
    return out;
}

QString helpEntries(const QString& heading, const QList<Entry>& entries)
{
    // An empty list adds no heading to the help. manPage, by contrast, always writes its EXIT
    // STATUS heading.
    if (entries.isEmpty())
        return QString();
    QString out = QLatin1Char('\n') + heading + QStringLiteral(":\n");
    for (const Entry& entry : entries)
        out +=
            QStringLiteral("  ") + entry.term + QLatin1Char('\n') + wrapped(entry.text, TextIndent);
    return out;
}
} // namespace

QList<Option> standardOptions()
{
    return {{QStringLiteral("--help"), QString(), QStringLiteral("Display this help and exit.")},
            {QStringLiteral("--version"), QString(),
             QStringLiteral("Output version information and exit.")}};
}

QString helpText(const Program& program)
{
    QString text;
    // The first synopsis line is headed Usage: and each later one or:. An empty synopsis prints no
    // usage line at all.
    for (int i = 0; i < program.synopsis.size(); ++i)
        text += (i == 0 ? QStringLiteral("Usage: ") : QStringLiteral("  or:  ")) + program.name +
                QLatin1Char(' ') + program.synopsis.at(i) + QLatin1Char('\n');
    QString summary = program.summary;
    // The summary goes into the manual page's NAME line as it is. The help capitalises its first
    // letter and adds the full stop.
    if (!summary.isEmpty())
        summary[0] = summary[0].toUpper();
    text += summary + QStringLiteral(".\n");
    for (const QString& paragraph : program.paragraphs)
        text += QLatin1Char('\n') + wrapped(paragraph, 0);
    text += QStringLiteral("\nOptions:\n");
    for (const Option& option : program.options)
        text += QStringLiteral("  ") + optionHead(option) + QLatin1Char('\n') +
                wrapped(option.text, TextIndent);
    text += helpEntries(QStringLiteral("Exit status"), program.exitStatus);
    text += helpEntries(QStringLiteral("Files"), program.files);
    text += helpEntries(QStringLiteral("Examples"), program.examples);
    return text;
}

QString manPage(const Program& program, const QString& version, const QString& date)
{
    // .TH takes the upper-cased name, section 1, the date, the name with the version passed in,
    // and the manual's title. versionText uses TARVO_VERSION instead of a passed-in version.
    QString page = QStringLiteral(".TH %1 1 \"%2\" \"%3 %4\" \"User Commands\"\n")
                       .arg(program.name.toUpper(), date, program.name, version);
    page += QStringLiteral(".SH NAME\n") + roff(program.name) + QStringLiteral(" \\- ") +
            roff(program.summary) + QLatin1Char('\n');
    page += QStringLiteral(".SH SYNOPSIS\n");
    for (const QString& line : program.synopsis)
        page += QStringLiteral(".B ") + roff(program.name) + QLatin1Char('\n') + roff(line) +
                QStringLiteral("\n.br\n");
    page += QStringLiteral(".SH DESCRIPTION\n");
    for (int i = 0; i < program.paragraphs.size(); ++i)
        page += (i == 0 ? QString() : QStringLiteral(".PP\n")) + roff(program.paragraphs.at(i)) +
                QLatin1Char('\n');
    page += QStringLiteral(".SH OPTIONS\n");
    for (const Option& option : program.options) {
        // An option with an argument uses .BI, which alternates bold and italic between its quoted
        // words, so the name is bold and the argument italic.
        page += option.argument.isEmpty() ? QStringLiteral(".TP\n.B ") + roff(option.name)
                                          : QStringLiteral(".TP\n.BI \"%1 \" \"%2\"")
                                                .arg(roff(option.name), roff(option.argument));
        page += QLatin1Char('\n') + roff(option.text) + QLatin1Char('\n');
    }
    page += QStringLiteral(".SH EXIT STATUS\n") + roffEntries(program.exitStatus, true);
    if (!program.files.isEmpty())
        page += QStringLiteral(".SH FILES\n") + roffEntries(program.files, false);
    if (!program.examples.isEmpty())
        page += QStringLiteral(".SH EXAMPLES\n") + roffEntries(program.examples, true);
    if (!program.seeAlso.isEmpty()) {
        QStringList refs;
        // Each reference becomes .BR name (1), which sets the name bold and the section roman. The
        // references are joined by commas, one per line.
        for (const QString& name : program.seeAlso)
            refs << QStringLiteral(".BR ") + roff(name) + QStringLiteral(" (1)");
        page +=
            QStringLiteral(".SH SEE ALSO\n") + refs.join(QStringLiteral(",\n")) + QLatin1Char('\n');
    }
    return page;
}

QString versionText(const Program& program)
{
    return QStringLiteral("%1 (Tarvo Cobalt Monitor) %2\n")
        .arg(program.name, QStringLiteral(TARVO_VERSION));
}

std::optional<int> answerStandardOption(const QStringList& args, const Program& program,
                                        QTextStream& out)
{
    // Only an argument list of exactly one word matches. Both words together, or either one with
    // anything else, return nothing and are left to the program's own parsing.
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
    // Starts at 1 to skip the program name. Each byte string goes through QFile's file-name
    // decoding.
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

} // namespace CommandLine
