/*
 * Runs one of four key commands, each chosen by a single flag. wanted spots any of the flag names
 * after the program name. run parses the line, insists on exactly one option, calls the matching
 * DatabaseKeys function and reports on standard error; only --key-location prints to standard
 * output. Engine errors give exit status 1 and command-line errors give 2.
 */
#include "app/KeyCommands.h"

#include "db/DatabaseKeys.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace KeyCommands {
namespace {

const char* const Names[] = {"rekey", "key-location", "export-key", "import-key"};

void say(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarvo: ") + message + QLatin1Char('\n')), stderr);
}

} // namespace

bool wanted(const QStringList& arguments)
{
    for (const QString& argument : arguments.mid(1)) {
        for (const char* name : Names) {
            if (argument == QLatin1String("--") + QLatin1String(name))
                return true;
        }
    }
    return false;
}

int run(const QStringList& arguments, const QString& databasePath)
{
    QCommandLineParser parser;
    const QCommandLineOption rekey(QStringLiteral("rekey"));
    const QCommandLineOption location(QStringLiteral("key-location"));
    const QCommandLineOption exportKey(QStringLiteral("export-key"), QString(),
                                       QStringLiteral("FILE"));
    const QCommandLineOption importKey(QStringLiteral("import-key"), QString(),
                                       QStringLiteral("FILE"));
    parser.addOptions({rekey, location, exportKey, importKey});
    if (!parser.parse(arguments)) {
        say(parser.errorText());
        return 2;
    }
    // optionNames lists each option as often as it was given, so --rekey --rekey counts as two and
    // is refused, just as two different flags are.
    if (!parser.positionalArguments().isEmpty() || parser.optionNames().size() != 1) {
        say(QStringLiteral("give one of --rekey, --key-location, --export-key FILE and "
                           "--import-key FILE, and nothing else"));
        return 2;
    }
    const QString database = QDir::toNativeSeparators(databasePath);
    try {
        if (parser.isSet(rekey)) {
            const QString place = DatabaseKeys::rekey(databasePath);
            say(QStringLiteral("%1 has a new key of its own, kept in %2.").arg(database, place));
        } else if (parser.isSet(location)) {
            // Only the location goes to standard output, so a script can capture it without the
            // messages.
            std::fputs(qPrintable(DatabaseKeys::location(databasePath) + QLatin1Char('\n')),
                       stdout);
        } else if (parser.isSet(exportKey)) {
            const QString file = parser.value(exportKey);
            DatabaseKeys::exportKey(databasePath, file);
            // The warning follows only after exportKey returned without throwing.
            say(QStringLiteral("Warning: %1 now holds the key of %2. Whoever has it and the "
                               "database can read every site's login: keep it as safe as a "
                               "password, apart from the database's backups.")
                    .arg(QDir::toNativeSeparators(file), database));
        } else {
            const QString place = DatabaseKeys::importKey(databasePath, parser.value(importKey));
            say(QStringLiteral("The key of %1 is now kept in %2.").arg(database, place));
        }
    } catch (const EngineError& e) {
        say(e.description());
        return 1;
    }
    return 0;
}

} // namespace KeyCommands
