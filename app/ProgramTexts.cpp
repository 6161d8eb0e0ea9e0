#include "app/ProgramTexts.h"

namespace ProgramTexts {

namespace {
using CommandLine::Entry;
using CommandLine::Option;

const QString SettingsFile = QStringLiteral("/etc/xdg/Tarvo/Tarvo Cobalt Monitor.conf");

QList<Option> withStandardOptions(QList<Option> options)
{
    return options << CommandLine::standardOptions();
}
} // namespace

CommandLine::Program tarvo()
{
    CommandLine::Program p;
    p.name = QStringLiteral("tarvo");
    p.synopsis = {QStringLiteral("[/COMPACT | /REPAIR]"), QStringLiteral("--check [--quiet]"),
                  QStringLiteral("--export FILE [--from DAY] [--to DAY] [--format csv|json] "
                                 "[--sites all|checked] [--per day|month]"),
                  QStringLiteral("--help | --version")};
    p.summary = QStringLiteral("watch the data transfer of websites on server appliances");
    p.paragraphs = {
        QStringLiteral(
            "Keeps a list of websites hosted on server appliances. Once a day at a set time, or "
            "on demand, it signs in to each site's statistics page, reads the bytes transferred "
            "and stores one record per site and day in an encrypted site database. It shows "
            "yesterday's and this month's totals over the ticked sites and lives in the "
            "notification area."),
        QStringLiteral(
            "Without options the window starts. On its first start without a site database the "
            "program offers to make a new, empty one. The options --check and --export run "
            "without a window or a display, for scripts, cron jobs and timers.")};
    p.options = withStandardOptions({
        {QStringLiteral("/COMPACT"), QString(),
         QStringLiteral("Compact the site database, then end. The switch may be written in any "
                        "case.")},
        {QStringLiteral("/REPAIR"), QString(),
         QStringLiteral("Repair the site database, then end.")},
        {QStringLiteral("--check"), QString(),
         QStringLiteral("Check every ticked site now without a window: one line a site and the "
                        "run's total go to standard output, messages to standard error.")},
        {QStringLiteral("--quiet"), QString(),
         QStringLiteral("With --check, print only the sites that failed.")},
        {QStringLiteral("--export"), QStringLiteral("FILE"),
         QStringLiteral("Write the stored days into FILE without a window; - is standard "
                        "output. The format follows the name's ending .csv or .json unless "
                        "--format is given.")},
        {QStringLiteral("--from"), QStringLiteral("DAY"),
         QStringLiteral("With --export, the first day, written YYYY-MM-DD. Default: the first "
                        "day of the previous month.")},
        {QStringLiteral("--to"), QStringLiteral("DAY"),
         QStringLiteral("With --export, the last day, written YYYY-MM-DD. Default: the last day "
                        "of the previous month.")},
        {QStringLiteral("--format"), QStringLiteral("csv|json"),
         QStringLiteral("With --export, the file's format. Default: from the file's name; csv "
                        "for standard output.")},
        {QStringLiteral("--sites"), QStringLiteral("all|checked"),
         QStringLiteral("With --export, every site or only the ticked ones. Default: checked.")},
        {QStringLiteral("--per"), QStringLiteral("day|month"),
         QStringLiteral("With --export, one row a day or one a month. Default: day.")},
    });
    p.exitStatus = {
        {QStringLiteral("0"),
         QStringLiteral("Success: the window was closed, the maintenance or export was done, or "
                        "every ticked site was checked and stored.")},
        {QStringLiteral("1"),
         QStringLiteral("The site database could not be made, opened or maintained, the export "
                        "file could not be written, or a site of --check failed.")},
        {QStringLiteral("2"),
         QStringLiteral("A wrong command line of --check or --export, or --check found no site "
                        "database it could open.")},
    };
    p.files = {
        {QStringLiteral("Database Path"),
         QStringLiteral("The setting of that name in the system settings file names the site "
                        "database by its full path; it is looked for there first.")},
        {QStringLiteral("Tarvo.mdb"),
         QStringLiteral("The site database beside the program, for a copy run from a folder "
                        "its user can write to.")},
        {QStringLiteral("$XDG_DATA_HOME/Tarvo/Tarvo Cobalt Monitor/Tarvo.mdb"),
         QStringLiteral("The site database in the user's data folder (by default below "
                        "~/.local/share), where an installed program keeps it.")},
        {SettingsFile,
         QStringLiteral("System settings, written by tarvo-setup or by hand: Installation Type "
                        "(Admin for one login for all sites, anything else each site its own), "
                        "Database Password, Database Path, HTTP Timeout Seconds, HTTP Deadline "
                        "Seconds, HTTP Body Limit Bytes, Parallel Downloads, Dial Timeout "
                        "Seconds and the group Limits. XDG_CONFIG_DIRS moves it.")},
        {QStringLiteral("$XDG_CONFIG_HOME/Tarvo/Tarvo Cobalt Monitor.conf"),
         QStringLiteral("The user's settings: the transfer limit alerts given this month.")},
        {QStringLiteral("$XDG_CONFIG_HOME/autostart/tarvo.desktop"),
         QStringLiteral("Written by the tray menu's item that starts the program with the "
                        "session.")},
        {QStringLiteral("/usr/share/doc/tarvo/html/index.html"),
         QStringLiteral("The user guide that Help shows; tvdq.chm beside it is the same guide "
                        "compiled.")},
    };
    p.examples = {
        {QStringLiteral("tarvo"), QStringLiteral("Start the window.")},
        {QStringLiteral("tarvo /COMPACT"), QStringLiteral("Compact the site database.")},
        {QStringLiteral("tarvo --check --quiet"),
         QStringLiteral("Check the ticked sites from a timer and print only the failures.")},
        {QStringLiteral("tarvo --export june.csv --from 2026-06-01 --to 2026-06-30 --sites all"),
         QStringLiteral("Write June's days of every site into june.csv.")},
        {QStringLiteral("tarvo --help"), QStringLiteral("Show this help.")},
    };
    p.seeAlso = {QStringLiteral("tarvo-setup")};
    return p;
}

CommandLine::Program tarvoSetup()
{
    CommandLine::Program p;
    p.name = QStringLiteral("tarvo-setup");
    p.synopsis = {QStringLiteral("FILE"), QStringLiteral("--installation-type Admin|User"),
                  QStringLiteral("--help | --version")};
    p.summary = QStringLiteral("make a new installation of the Tarvo Cobalt Monitor");
    p.paragraphs = {
        QStringLiteral(
            "With a FILE, makes a new, empty site database there: the preferences record and no "
            "site, encrypted with the configured database password. The file is created "
            "readable by its owner only (mode 0600); folders that are missing are made the "
            "same way (mode 0700). An existing file is never touched."),
        QStringLiteral(
            "With --installation-type, writes the installation type into the system settings "
            "file. Without it every site has a login of its own, asked for when the site is "
            "added. Writing below /etc/xdg needs root.")};
    p.options = withStandardOptions({
        {QStringLiteral("FILE"), QString(),
         QStringLiteral("Make a new, empty site database in FILE.")},
        {QStringLiteral("--installation-type"), QStringLiteral("Admin|User"),
         QStringLiteral("Admin: one administrator login, asked for at the first start, serves "
                        "every site. User: each site has its own login, as without the "
                        "setting.")},
    });
    p.exitStatus = {
        {QStringLiteral("0"), QStringLiteral("The file or the setting was written.")},
        {QStringLiteral("1"), QStringLiteral("The file or the setting could not be written.")},
        {QStringLiteral("2"), QStringLiteral("A wrong command line.")},
    };
    p.files = {
        {SettingsFile,
         QStringLiteral("The system settings file that --installation-type writes; purging the "
                        "package removes it.")},
    };
    p.examples = {
        {QStringLiteral("tarvo-setup ~/.local/share/Tarvo/Tarvo\\ Cobalt\\ Monitor/Tarvo.mdb"),
         QStringLiteral("Make the site database where an installed program looks for it.")},
        {QStringLiteral("sudo tarvo-setup --installation-type Admin"),
         QStringLiteral("Choose one login for all sites.")},
    };
    p.seeAlso = {QStringLiteral("tarvo")};
    return p;
}

} // namespace ProgramTexts
