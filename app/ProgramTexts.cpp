/*
 * Holds the help pages of the two programs as CommandLine::Program values. Each function fills a
 * fresh Program and returns it, putting its own options before the standard ones through
 * withStandardOptions. Nothing here reads a command line. These are the texts a user reads, so any
 * change to an option, a file or an exit status must be matched in its entry here.
 */
#include "app/ProgramTexts.h"

namespace ProgramTexts {

namespace {
using CommandLine::Entry;
using CommandLine::Option;

// Shared by both pages, so the two name the same system settings file.
const QString SettingsFile = QStringLiteral("/etc/xdg/Tarvo/Tarvo Cobalt Monitor.conf");

// The list is taken by value and appended to, so a program's own options come first and the
// standard ones after.
QList<Option> withStandardOptions(QList<Option> options)
{
    return options << CommandLine::standardOptions();
}
} // namespace

CommandLine::Program tarvo()
{
    CommandLine::Program p;
    p.name = QStringLiteral("tarvo");
    // Each string is one way of calling the program; "|" separates alternatives and brackets mark
    // optional parts.
    p.synopsis = {QStringLiteral("[/COMPACT | /REPAIR]"),
                  QStringLiteral("--check [--quiet] [--metrics FILE]"),
                  QStringLiteral("--export FILE [--from DAY] [--to DAY] "
                                 "[--format csv|json|openmetrics] [--sites all|checked] "
                                 "[--per day|month]"),
                  QStringLiteral("--import-sites FILE [--dry-run]"),
                  QStringLiteral("--export-sites FILE [--with-passwords]"),
                  QStringLiteral("--trust-certificate URL [--fingerprint FP]"),
                  QStringLiteral("--untrust-certificate URL"),
                  QStringLiteral("--rekey | --key-location"),
                  QStringLiteral("--export-key FILE | --import-key FILE"),
                  QStringLiteral("--help | --version")};
    p.summary = QStringLiteral("watch the data transfer of websites on server appliances");
    // Two paragraphs: what the program does, then how it starts with and without options.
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
    // Each entry is the option, the name of its argument (empty for a flag) and its help, in the
    // order shown. The slash switches stand among the dash options, but runMaintenanceSwitch
    // matches them against the whole trimmed, upper-cased command line; that is why any case is
    // allowed.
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
        {QStringLiteral("--metrics"), QStringLiteral("FILE"),
         QStringLiteral("With --check, write the run's figures for Prometheus into FILE "
                        "instead of the file the setting Metrics File names: the text format "
                        "that node_exporter's textfile collector reads, replaced at once, "
                        "readable by every user.")},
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
        {QStringLiteral("--format"), QStringLiteral("csv|json|openmetrics"),
         QStringLiteral("With --export, the file's format. Default: from the file's name; csv "
                        "for standard output. openmetrics writes one sample a stored day for "
                        "promtool tsdb create-blocks-from openmetrics.")},
        {QStringLiteral("--sites"), QStringLiteral("all|checked"),
         QStringLiteral("With --export, every site or only the ticked ones. Default: checked.")},
        {QStringLiteral("--per"), QStringLiteral("day|month"),
         QStringLiteral("With --export, one row a day or one a month. Default: day.")},
        {QStringLiteral("--import-sites"), QStringLiteral("FILE"),
         QStringLiteral("Add the sites listed in the CSV file FILE (UTF-8, a header line naming "
                        "the columns name, url, admin_url, login, password and checked; - is "
                        "standard input), each checked as the add-site dialog checks it. Rows "
                        "whose name or address is already a site are skipped. The valid rows are "
                        "stored together or, when the database fails, none of them; a line a "
                        "row and the counts go to standard output.")},
        {QStringLiteral("--dry-run"), QString(),
         QStringLiteral("With --import-sites, report what would be added and skipped, and "
                        "store nothing.")},
        {QStringLiteral("--export-sites"), QStringLiteral("FILE"),
         QStringLiteral("Write the site list into FILE as CSV in the form --import-sites reads; "
                        "- is standard output. Passwords are left out.")},
        {QStringLiteral("--with-passwords"), QString(),
         QStringLiteral("With --export-sites, write each site's password too, in the clear; the "
                        "file is made readable by its owner only (mode 0600).")},
        {QStringLiteral("--trust-certificate"), QStringLiteral("URL"),
         QStringLiteral("Connect to the server of the https address URL, print the subject, "
                        "issuer, validity dates and SHA-256 fingerprint of the certificate it "
                        "serves, and store nothing.")},
        {QStringLiteral("--fingerprint"), QStringLiteral("FP"),
         QStringLiteral("With --trust-certificate, trust the served certificate for that host "
                        "and port only when its SHA-256 fingerprint is FP, written as openssl "
                        "x509 -noout -fingerprint -sha256 writes it; otherwise print both "
                        "fingerprints and exit 1.")},
        {QStringLiteral("--untrust-certificate"), QStringLiteral("URL"),
         QStringLiteral("No longer trust a certificate at the host and port of URL.")},
        {QStringLiteral("--rekey"), QString(),
         QStringLiteral("Give the site database a new random key of its own: the file is "
                        "written anew beside the old one and takes its place; the new key is "
                        "stored before, the old one removed after.")},
        {QStringLiteral("--key-location"), QString(),
         QStringLiteral("Tell where the key of the site database is kept: the desktop keyring, "
                        "the key file or the setting Database Password. The key itself is "
                        "never shown.")},
        {QStringLiteral("--export-key"), QStringLiteral("FILE"),
         QStringLiteral("Write the key of the site database into the new file FILE (mode "
                        "0600), for a backup. An existing file is never replaced; whoever has "
                        "the file and the database can read it.")},
        {QStringLiteral("--import-key"), QStringLiteral("FILE"),
         QStringLiteral("Store the key in FILE for the site database, as for one brought from "
                        "another machine; the key must open it.")},
    });
    // Each status gathers every case that ends with it. Status 1 includes what
    // runMaintenanceSwitch returns after a failed compact or repair, and a new way of ending
    // belongs under its status here.
    p.exitStatus = {
        {QStringLiteral("0"),
         QStringLiteral("Success: the window was closed, the maintenance or export was done, or "
                        "every ticked site was checked and stored, or every row of "
                        "--import-sites was added.")},
        {QStringLiteral("1"),
         QStringLiteral("The site database could not be made, opened or maintained, the export "
                        "file could not be written, a site of --check failed or its "
                        "metrics file could not be written, the served "
                        "certificate is not the one --fingerprint names, a key command "
                        "failed, or --import-sites skipped some rows.")},
        {QStringLiteral("2"),
         QStringLiteral("A wrong command line, --check found no site database it could open, "
                        "--trust-certificate got an address that is not https or a server "
                        "that does not answer with TLS, or --import-sites could not read the "
                        "file or store its sites (then none is stored).")},
        {QStringLiteral("75"),
         QStringLiteral("--check: every ticked site failed while the computer was off line; "
                        "the timer tries again later.")},
    };
    // The first three entries are the places of the site database, the setting's being looked at
    // first, followed by the settings files, the key file, the autostart entry and the guide.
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
         QStringLiteral(
             "System settings, written by tarvo-setup or by hand: Installation Type "
             "(Admin for one login for all sites, anything else each site its own), "
             "Database Password, Database Path, HTTP Timeout Seconds, HTTP Deadline "
             "Seconds, HTTP Body Limit Bytes, Parallel Downloads, Dial Timeout "
             "Seconds, CA Certificates (a PEM file of further certification "
             "authorities for https), Metrics File (the full path of the file each "
             "check run writes for Prometheus) and the group Limits. XDG_CONFIG_DIRS moves "
             "it.")},
        {QStringLiteral("$XDG_CONFIG_HOME/Tarvo/Tarvo Cobalt Monitor.conf"),
         QStringLiteral("The user's settings: the transfer limit alerts given this month, the "
                        "group Trusted Certificates (host:port and the fingerprint trusted "
                        "there) and the main window's size, place and column widths.")},
        {QStringLiteral("$XDG_CONFIG_HOME/Tarvo/database-keys"),
         QStringLiteral("The key file: the key of each site database that has one of its own, "
                        "when no desktop keyring is unlocked (mode 0600; refused when others "
                        "may read it).")},
        {QStringLiteral("$XDG_CONFIG_HOME/autostart/tarvo.desktop"),
         QStringLiteral("Written by the tray menu's item that starts the program with the "
                        "session.")},
        {QStringLiteral("/usr/share/doc/tarvo/html/index.html"),
         QStringLiteral("The user guide that Help shows; tvdq.chm beside it is the same guide "
                        "compiled.")},
    };
    // Each example pairs a command line with what it does, using only options listed above.
    p.examples = {
        {QStringLiteral("tarvo"), QStringLiteral("Start the window.")},
        {QStringLiteral("tarvo /COMPACT"), QStringLiteral("Compact the site database.")},
        {QStringLiteral("tarvo --check --quiet"),
         QStringLiteral("Check the ticked sites from a timer and print only the failures.")},
        {QStringLiteral("tarvo --export june.csv --from 2026-06-01 --to 2026-06-30 --sites all"),
         QStringLiteral("Write June's days of every site into june.csv.")},
        {QStringLiteral("tarvo --import-sites customers.csv --dry-run"),
         QStringLiteral("Show which rows of customers.csv would become sites and which would "
                        "be skipped, and why.")},
        {QStringLiteral("tarvo --export-sites sites.csv --with-passwords"),
         QStringLiteral("Write the site list with the passwords, to take it to another "
                        "machine.")},
        {QStringLiteral("tarvo --export history.om --format openmetrics --from 2024-01-01 "
                        "--sites all"),
         QStringLiteral("Write every stored day since 2024 for loading into Prometheus.")},
        {QStringLiteral("tarvo --trust-certificate https://203.0.113.7:81/ --fingerprint "
                        "AB:CD:...:EF"),
         QStringLiteral("Trust the appliance's own certificate after comparing its fingerprint "
                        "with the one its console shows.")},
        {QStringLiteral("tarvo --export-key ~/tarvo-key.backup"),
         QStringLiteral("Keep a copy of the database's key for a backup.")},
        {QStringLiteral("tarvo --help"), QStringLiteral("Show this help.")},
    };
    // Each program's page points to the other.
    p.seeAlso = {QStringLiteral("tarvo-setup")};
    return p;
}

// Built the same way as the main program's page, with a shorter set of options, statuses and
// files.
CommandLine::Program tarvoSetup()
{
    CommandLine::Program p;
    p.name = QStringLiteral("tarvo-setup");
    // FILE is an operand, yet it is listed among the options with an empty argument name.
    p.synopsis = {QStringLiteral("FILE"), QStringLiteral("--installation-type Admin|User"),
                  QStringLiteral("--help | --version")};
    p.summary = QStringLiteral("make a new installation of the Tarvo Cobalt Monitor");
    p.paragraphs = {
        QStringLiteral(
            "With a FILE, makes a new, empty site database there: the preferences record and no "
            "site, encrypted with a random key of its own, which is kept in the desktop keyring "
            "when one is unlocked, else in the user's key file $XDG_CONFIG_HOME/Tarvo/"
            "database-keys; with the setting Database Password, with that. The file is created "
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
    // Statuses 0 to 2 only; setup has no status for a temporary failure.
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
    // The doubled backslashes become single ones in the text, escaping the spaces of the path for
    // a shell.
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
