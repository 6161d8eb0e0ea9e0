/*
 * Imports and exports sites from the command line, without the window. wanted() and importWanted()
 * look for the options in the raw arguments; run() parses them, rejects bad combinations and calls
 * importSites() or exportSites(). Each of those opens its own Database and DataControl. Results go
 * to standard output and messages, prefixed "tarvo: ", to standard error. A usage error is thrown
 * as Usage and caught in run(), which then returns CannotImport for an import call and 2 for an
 * export call; export failures return 1.
 */
#include "app/SitesCommand.h"

#include "app/ExportTarget.h"
#include "app/SiteExport.h"
#include "app/SiteImport.h"
#include "base/Failure.h"
#include "base/OutsideText.h"
#include "db/AppSettings.h"
#include "db/DataControl.h"
#include "db/DatabaseKeys.h"
#include "db/EngineError.h"
#include "db/SiteDatabase.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace SitesCommand {
namespace {

void say(const QString& message)
{
    std::fputs(qPrintable(QStringLiteral("tarvo: ") + message + QLatin1Char('\n')), stderr);
}

QString shown(const QString& file)
{
    // "-" stands for standard input in messages.
    return file == QLatin1String("-") ? QStringLiteral("standard input")
                                      : QDir::toNativeSeparators(file);
}

bool hasOption(const QStringList& arguments, const QString& name)
{
    // mid(1) skips the program name. "--import-sites" and "--import-sites=x" match;
    // "--import-sites2" does not.
    for (const QString& argument : arguments.mid(1))
        if (argument == name || argument.startsWith(name + QLatin1Char('=')))
            return true;
    return false;
}

// Opens the site database with the busy wait and the file lock that every program takes.
bool opened(Database& db, const QString& databasePath)
{
    try {
        db.open(databasePath, DatabaseKeys::connectString(databasePath));
        return true;
    } catch (const EngineError& e) {
        say(QStringLiteral("cannot open the site database %1: %2")
                .arg(QDir::toNativeSeparators(databasePath), e.description()));
        return false;
    }
}

// Thrown to end argument checking with its message.
struct Usage
{
    QString error;
};

int importSites(const QString& file, bool dryRun, const QString& databasePath)
{
    QFile in;
    if (file == QLatin1String("-")) {
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            say(QStringLiteral("standard input cannot be read"));
            return CannotImport;
        }
    } else {
        in.setFileName(file);
        // The folder test comes first, so the message names the folder instead of QFile's error
        // text.
        if (QFileInfo(file).isDir() || !in.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("cannot read %1: %2")
                    .arg(shown(file), QFileInfo(file).isDir() ? QStringLiteral("it is a folder")
                                                              : in.errorString()));
            return CannotImport;
        }
    }

    // The database is opened only after the input has opened.
    Database db;
    if (!opened(db, databasePath))
        return CannotImport;
    DataControl data(db);
    // Whether logins and passwords are read depends on the installation type.
    const bool withLogin = SiteDatabase::hasSiteLogins(AppSettings::installType());
    SiteImport::Plan plan;
    try {
        // read() builds the plan; a dry run stops before store(). A throw from either step prints
        // its message, gives CannotImport and prints no report.
        plan = SiteImport::read(in, db, data, withLogin);
        if (!dryRun)
            SiteImport::store(plan, db, data, withLogin);
    } catch (const EngineError& e) {
        say(QStringLiteral("the site database %1 refused the sites, so none was stored: %2")
                .arg(QDir::toNativeSeparators(databasePath), e.description()));
        return CannotImport;
    } catch (const Failure& e) {
        say(QStringLiteral("%1: %2; nothing was stored").arg(shown(file), e.description()));
        return CannotImport;
    }
    const QStringList lines =
        SiteImport::report(plan, dryRun ? SiteImport::Stage::DryRun : SiteImport::Stage::Stored);
    // The report is written and flushed before the exit status is returned.
    std::fputs((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return SiteImport::exitStatus(plan);
}

int exportSites(const QString& file, bool withPasswords, const QString& databasePath)
{
    Database db;
    if (!opened(db, databasePath))
        return 1;
    DataControl data(db);
    SiteExport::Columns columns;
    columns.login = SiteDatabase::hasSiteLogins(AppSettings::installType());
    // Passwords are written only when logins are and the user asked for them.
    columns.password = columns.login && withPasswords;
    if (withPasswords && !columns.login)
        say(QStringLiteral("--with-passwords is ignored: the sites of an Admin installation "
                           "share one login"));
    try {
        // ExportTarget chooses where the output goes and calls this writer with the device.
        const auto write = [&](QIODevice& out) { SiteExport::write(db, data, columns, out); };
        // Passwords in the clear are for the owner's eyes only, whatever the file had before.
        ExportTarget::write(file, databasePath,
                            columns.password ? ExportTarget::Mode::OwnerOnly
                                             : ExportTarget::Mode::KeepExisting,
                            write);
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

} // namespace

bool importWanted(const QStringList& arguments)
{
    return hasOption(arguments, QStringLiteral("--import-sites"));
}

bool wanted(const QStringList& arguments)
{
    return importWanted(arguments) || hasOption(arguments, QStringLiteral("--export-sites"));
}

int run(const QStringList& arguments, const QString& databasePath)
{
    QCommandLineParser parser;
    // Both options take a FILE value and have no description text.
    const QCommandLineOption importOption(QStringLiteral("import-sites"), QString(),
                                          QStringLiteral("FILE"));
    const QCommandLineOption exportOption(QStringLiteral("export-sites"), QString(),
                                          QStringLiteral("FILE"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption withPasswords(QStringLiteral("with-passwords"));
    parser.addOptions({importOption, exportOption, dryRun, withPasswords});
    const bool importing = importWanted(arguments);
    // Decided from the raw arguments before parsing, so even a parse error in an import call
    // returns CannotImport.
    const int usageStatus = importing ? CannotImport : 2;
    try {
        if (!parser.parse(arguments))
            throw Usage{parser.errorText()};
        if (!parser.positionalArguments().isEmpty())
            throw Usage{QStringLiteral("unexpected argument \"%1\"")
                            .arg(OutsideText::prefix(parser.positionalArguments().first()))};
        if (parser.isSet(importOption) && parser.isSet(exportOption))
            throw Usage{QStringLiteral("--import-sites and --export-sites go in separate calls")};
        // The same option given twice, such as two --export-sites, is refused.
        for (const QCommandLineOption* option : {&importOption, &exportOption})
            if (parser.values(*option).size() > 1)
                throw Usage{
                    QStringLiteral("--%1 is given more than once").arg(option->names().first())};
        if (importing && parser.isSet(withPasswords))
            throw Usage{QStringLiteral("--with-passwords goes with --export-sites")};
        if (!importing && parser.isSet(dryRun))
            throw Usage{QStringLiteral("--dry-run goes with --import-sites")};
        const QString file = parser.value(importing ? importOption : exportOption);
        // An option given with an empty value, such as "--export-sites=", leaves file empty and is
        // refused.
        if (file.isEmpty())
            throw Usage{QStringLiteral("--%1 needs a file name, or - for standard %2")
                            .arg(importing ? QStringLiteral("import-sites")
                                           : QStringLiteral("export-sites"),
                                 importing ? QStringLiteral("input") : QStringLiteral("output"))};
        return importing ? importSites(file, parser.isSet(dryRun), databasePath)
                         : exportSites(file, parser.isSet(withPasswords), databasePath);
    } catch (const Usage& usage) {
        say(usage.error);
        return usageStatus;
    }
}

} // namespace SitesCommand
