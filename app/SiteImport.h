#pragma once

#include "app/NewSite.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataControl;
class Database;
class QIODevice;

// A list of sites read from CSV and added in one go: every row checked by the rules of the
// add-site dialogs and against the sites already stored, the valid ones stored together under
// the first free numbers, and a report of what was added and what was skipped and why.
namespace SiteImport {

// More rows than this make the whole file refused: bounded memory and time, and a list this
// long is better imported in parts.
constexpr int MaxRows = 10000;

struct Row
{
    int line = 0;
    NewSite::Site site;
    bool checked = true;
    // The site table it goes to; set by read and again by store.
    QString table;
};

struct Skipped
{
    int line = 0;
    // The start of the row as written, for the report.
    QString text;
    QString reason;
};

struct Plan
{
    QList<Row> rows;
    QList<Skipped> skipped;
    QStringList warnings;
};

// Reads the file and checks its rows. withLogin: the installation keeps a login per site.
// Throws Failure when the file cannot be taken as a site list at all (the message begins with
// what is wrong, such as "line 3 is not UTF-8 text"), EngineError when the database fails.
Plan read(QIODevice& in, Database& db, DataControl& data, bool withLogin);

// Stores the plan's rows in one transaction: all of them or, on an engine error (thrown),
// none. Rows that became stored sites since read are moved to the skipped ones first.
void store(Plan& plan, Database& db, DataControl& data, bool withLogin);

enum class Stage
{
    Preview, // before the window asks
    DryRun,  // --dry-run
    Stored,
};
// One line a row in the file's order, warnings first, the counts last.
QStringList report(const Plan& plan, Stage stage);

// 0 when every row was added, 1 when some were skipped.
inline int exitStatus(const Plan& plan)
{
    return plan.skipped.isEmpty() ? 0 : 1;
}

} // namespace SiteImport
