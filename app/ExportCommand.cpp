/*
 * Turns an export command line into TransferExport options and writes the stored days through
 * ExportTarget, without any window. parse checks every option and throws Usage for the first wrong
 * one. run catches that as exit status 2 before touching the database, then opens the database
 * with its key and lets ExportTarget write to the file or to standard output. Read and write
 * failures end in status 1, with one message on standard error.
 */
#include "app/ExportCommand.h"

#include "app/ExportTarget.h"
#include "base/Clock.h"
#include "base/Failure.h"
#include "db/DatabaseKeys.h"
#include "db/EngineError.h"
#include "history/TransferExport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace ExportCommand {
namespace {

// Outside text quoted in a message: never more than a short prefix.
QString quoted(const QString& text)
{
    // A longer text keeps its first 40 characters and gains an ellipsis: a 60-character file name
    // shows as those 40 characters and the ellipsis, in quotes.
    const qsizetype limit = 40;
    return QLatin1Char('"') + (text.size() > limit ? text.left(limit) + QChar(0x2026) : text) +
           QLatin1Char('"');
}

void say(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarvo: ") + message + QLatin1Char('\n')), stderr);
}

// A day written as YYYY-MM-DD, or an invalid date.
QDate parseDay(const QString& text)
{
    // The anchored pattern insists on exactly four, two and two digits with nothing after them, so
    // a one-digit month or a trailing newline is refused. fromString then rejects a day that is
    // not on the calendar, such as month 13.
    static const QRegularExpression form(QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2}\\z"));
    if (!form.match(text).hasMatch())
        return QDate();
    return QDate::fromString(text, Qt::ISODate);
}

// Thrown by parse for a wrong command line; run reports its text and returns 2.
struct Usage
{
    QString error;
};

TransferExport::Options parse(const QStringList& arguments, QString& file)
{
    QCommandLineParser parser;
    const QCommandLineOption exportOption(QStringLiteral("export"), QString(),
                                          QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("DAY"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("DAY"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption sites(QStringLiteral("sites"), QString(), QStringLiteral("WHICH"));
    const QCommandLineOption per(QStringLiteral("per"), QString(), QStringLiteral("PERIOD"));
    parser.addOptions({exportOption, from, to, format, sites, per});
    if (!parser.parse(arguments))
        throw Usage{parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        throw Usage{QStringLiteral("unexpected argument %1")
                        .arg(quoted(parser.positionalArguments().first()))};
    // QCommandLineParser keeps every repetition and value() returns the last one, so a repeated
    // option is refused rather than silently reduced to one.
    for (const QCommandLineOption* option : {&exportOption, &from, &to, &format, &sites, &per})
        if (parser.values(*option).size() > 1)
            throw Usage{
                QStringLiteral("--%1 is given more than once").arg(option->names().first())};

    file = parser.value(exportOption);
    if (file.isEmpty())
        throw Usage{QStringLiteral("--export needs a file name, or - for standard output")};

    TransferExport::Options options;
    // Both ends start at the defaults for today and are replaced only by options that are set, so
    // a lone --from later than the default end is reported as a reversed range.
    const QDate today = Clock::today();
    options.from = TransferExport::defaultFrom(today);
    options.to = TransferExport::defaultTo(today);
    const auto day = [&parser](const QCommandLineOption& option, QDate& into) {
        if (!parser.isSet(option))
            return;
        into = parseDay(parser.value(option));
        if (!into.isValid())
            throw Usage{QStringLiteral("--%1 needs a day written YYYY-MM-DD, not %2")
                            .arg(option.names().first(), quoted(parser.value(option)))};
    };
    day(from, options.from);
    day(to, options.to);
    // Equal ends are allowed: a range of one day.
    if (options.from > options.to)
        throw Usage{QStringLiteral("the range is reversed: --from %1 comes after --to %2")
                        .arg(options.from.toString(Qt::ISODate), options.to.toString(Qt::ISODate))};

    QString formatName = parser.value(format);
    // With no --format the file name decides, ignoring case: - and names ending .csv give csv, and
    // .json gives json. Any other name needs --format.
    if (formatName.isEmpty()) {
        if (file == QLatin1String("-") || file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            formatName = QStringLiteral("csv");
        else if (file.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            formatName = QStringLiteral("json");
        else
            throw Usage{QStringLiteral("cannot tell the format from the name %1: give --format "
                                       "csv, json or openmetrics")
                            .arg(quoted(file))};
    }
    if (formatName == QLatin1String("csv"))
        options.format = TransferExport::Format::Csv;
    else if (formatName == QLatin1String("json"))
        options.format = TransferExport::Format::Json;
    else if (formatName == QLatin1String("openmetrics"))
        options.format = TransferExport::Format::OpenMetrics;
    else
        throw Usage{
            QStringLiteral("--format is csv, json or openmetrics, not %1").arg(quoted(formatName))};

    // Without --sites only the checked sites are exported.
    const QString which = parser.isSet(sites) ? parser.value(sites) : QStringLiteral("checked");
    if (which != QLatin1String("all") && which != QLatin1String("checked"))
        throw Usage{QStringLiteral("--sites is all or checked, not %1").arg(quoted(which))};
    options.checkedOnly = which == QLatin1String("checked");

    const QString period = parser.isSet(per) ? parser.value(per) : QStringLiteral("day");
    if (period != QLatin1String("day") && period != QLatin1String("month"))
        throw Usage{QStringLiteral("--per is day or month, not %1").arg(quoted(period))};
    options.per =
        period == QLatin1String("day") ? TransferExport::Per::Day : TransferExport::Per::Month;
    // Prometheus takes a sample at one moment: a month has none.
    if (options.format == TransferExport::Format::OpenMetrics &&
        options.per == TransferExport::Per::Month)
        throw Usage{QStringLiteral("--format openmetrics writes one sample a day: --per month "
                                   "does not go with it")};
    return options;
}

} // namespace

// Skips the program name and accepts both the separate form --export FILE and the joined form
// --export=FILE.
bool wanted(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("--export") ||
            argument.startsWith(QLatin1String("--export=")))
            return true;
    return false;
}

int run(const QStringList& arguments, const QString& databasePath)
{
    QString file;
    TransferExport::Options options;
    try {
        options = parse(arguments, file);
    } catch (const Usage& usage) {
        say(usage.error);
        return 2;
    }

    // The database is opened before the target is resolved, so its file is held open and
    // ExportTarget can refuse to write over it.
    Database db;
    try {
        db.open(databasePath, DatabaseKeys::connectString(databasePath));
    } catch (const EngineError& e) {
        say(QStringLiteral("cannot open the site database %1: %2")
                .arg(QDir::toNativeSeparators(databasePath), e.description()));
        return 1;
    }

    try {
        // ExportTarget calls this with the temporary file or with standard output. db and options
        // are captured by reference and outlive the call.
        const auto write = [&](QIODevice& out) { TransferExport::write(db, options, out); };
        // A new file is its owner's alone, like the database the figures come from.
        ExportTarget::write(file, databasePath, ExportTarget::Mode::KeepExisting, write);
    } catch (const EngineError& e) {
        say(QStringLiteral("the site database %1 could not be read: %2")
                .arg(QDir::toNativeSeparators(databasePath), e.description()));
        return 1;
    } catch (const Failure& e) {
        say(e.description());
        return 1;
    }
    return 0;
}

} // namespace ExportCommand
