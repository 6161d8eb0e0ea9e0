/*
 * Builds an import plan from CSV and stores it. read turns the header into a Layout, checks each
 * row with checkRow and against the file's earlier rows, then skipStored moves rows that clash
 * with stored sites to the skipped ones and number gives the kept rows their tables. store repeats
 * skipStored and number inside an immediate transaction before creating any table, since the
 * database may have changed while the preview was shown. report merges the kept and skipped rows
 * by line into the text shown to the user.
 */
#include "app/SiteImport.h"

#include "app/SiteCsv.h"
#include "app/SiteExport.h"
#include "base/Failure.h"
#include "base/OutsideText.h"
#include "db/DataControl.h"
#include "db/SiteDatabase.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace SiteImport {
namespace {

// The enumerators index ColumnNames and Layout::at, so both must keep this order.
enum Column
{
    Name,
    Url,
    AdminUrl,
    Login,
    Password,
    Checked,
    ColumnCount
};

const char* const ColumnNames[ColumnCount] = {"name",  "url",      "admin_url",
                                              "login", "password", "checked"};

// Same control-character rule as SiteCsv's record text, for quoting user text inside a message.
QString quoted(const QString& text)
{
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return QLatin1Char('"') + OutsideText::prefix(line) + QLatin1Char('"');
}

// Where each column stands in a row, or -1.
struct Layout
{
    // at[c] is column c's position in the header; width is the header's field count, which every
    // row must match.
    int at[ColumnCount];
    int width = 0;
};

Layout readHeader(SiteCsv::Reader& reader, bool withLogin, QStringList& warnings)
{
    SiteCsv::Record header;
    const QString known = QStringLiteral("name, url, admin_url, login, password and checked");
    // No record means an empty file or one of empty lines only.
    if (!reader.next(header))
        throw Failure(QStringLiteral("is empty: its first line must name the columns, of ") +
                      known);
    if (!header.fault.isEmpty())
        throw Failure(QStringLiteral("line %1 is no header of columns: %2")
                          .arg(header.line)
                          .arg(header.fault));
    Layout layout;
    // -1 marks a column the header does not name.
    std::fill(std::begin(layout.at), std::end(layout.at), -1);
    layout.width = int(header.fields.size());
    for (int i = 0; i < layout.width; ++i) {
        // Names match after trimming and lowercasing, so " URL " finds url; the unknown-column
        // message quotes the name as written.
        const QString name = header.fields.at(i).trimmed().toLower();
        const auto found =
            std::find_if(std::begin(ColumnNames), std::end(ColumnNames),
                         [&name](const char* known) { return name == QLatin1String(known); });
        if (found == std::end(ColumnNames))
            throw Failure(QStringLiteral("line %1 names the unknown column %2; the columns are %3")
                              .arg(header.line)
                              .arg(quoted(header.fields.at(i)), known));
        // The offset into ColumnNames is the Column value, as the array follows the enum.
        int& at = layout.at[found - std::begin(ColumnNames)];
        // Example: header "name,url,Name" sets at[Name] to 0, finds it taken at position 2 and
        // throws.
        if (at >= 0)
            throw Failure(QStringLiteral("line %1 names the column %2 twice")
                              .arg(header.line)
                              .arg(quoted(name)));
        at = i;
    }
    // name and url are needed in every installation; admin_url and checked may be left out and
    // then read as empty.
    for (const Column needed : {Name, Url})
        if (layout.at[needed] < 0)
            throw Failure(QStringLiteral("line %1 has no column %2")
                              .arg(header.line)
                              .arg(quoted(QLatin1String(ColumnNames[needed]))));
    if (withLogin) {
        for (const Column needed : {Login, Password})
            if (layout.at[needed] < 0)
                throw Failure(QStringLiteral("line %1 has no column %2, and every site of this "
                                             "installation needs its own login and password")
                                  .arg(header.line)
                                  .arg(quoted(QLatin1String(ColumnNames[needed]))));
    } else if (layout.at[Login] >= 0 || layout.at[Password] >= 0) {
        // Only a warning: the file is still read, and the columns are never looked at.
        warnings << QStringLiteral("the columns login and password are ignored: the sites of an "
                                   "Admin installation share one login");
    }
    return layout;
}

QString value(const SiteCsv::Record& record, const Layout& layout, Column column)
{
    const int at = layout.at[column];
    // checkRow has made sure the record has layout.width fields, so at is in range; an absent
    // column gives a null text.
    return at < 0 ? QString() : SiteCsv::readField(record.fields.at(at));
}

// The reason a well-formed row cannot become a site, or empty.
QString checkRow(const SiteCsv::Record& record, const Layout& layout, bool withLogin, Row& row)
{
    // The fault comes first, since a faulty record's fields cannot be trusted.
    if (!record.fault.isEmpty())
        return QStringLiteral("no well-formed CSV: ") + record.fault;
    if (record.fields.size() != layout.width)
        return QStringLiteral("%1 fields where the header has %2")
            .arg(record.fields.size())
            .arg(layout.width);
    row.line = record.line;
    row.site.name = value(record, layout, Name);
    row.site.url = value(record, layout, Url);
    // An empty address is left as it is instead of getting a scheme.
    if (!row.site.url.isEmpty())
        row.site.url = NewSite::withScheme(row.site.url);
    row.site.indiv = value(record, layout, AdminUrl);
    if (withLogin) {
        row.site.login = value(record, layout, Login);
        row.site.password = value(record, layout, Password);
    }
    const QString checked = value(record, layout, Checked);
    // An empty or missing value keeps the tick; readField does not trim, so "true" or " 1" is
    // refused.
    if (checked == QLatin1String("0"))
        row.checked = false;
    else if (!checked.isEmpty() && checked != QLatin1String("1"))
        return QStringLiteral("checked is 1 or 0, not %1").arg(quoted(checked));
    // The add-site dialogs' rules decide last; the row passes when describe gives an empty text.
    return NewSite::describe(NewSite::check(row.site, withLogin));
}

// Moves the rows whose name or address is a stored site to the skipped ones.
void skipStored(Plan& plan, QHash<int, QString>& texts, Database& db, DataControl& data)
{
    // Where two stored sites share a name or address, the later one in number order wins, which
    // only changes the table the message names.
    QHash<QString, QString> names;
    QHash<QString, QString> urls;
    for (const SiteExport::StoredSite& site : SiteExport::readSites(db, data)) {
        names.insert(site.name, site.table);
        urls.insert(site.url, site.table);
    }
    QList<Row> kept;
    for (const Row& row : std::as_const(plan.rows)) {
        QString reason;
        // The name is tested first, so a row clashing on both is reported for its name.
        if (names.contains(row.site.name))
            reason =
                QStringLiteral("the name is already the site %1").arg(names.value(row.site.name));
        else if (urls.contains(row.site.url))
            reason =
                QStringLiteral("the address is already the site %1").arg(urls.value(row.site.url));
        if (reason.isEmpty())
            kept << row;
        else
            plan.skipped << Skipped{row.line, texts.value(row.line), reason};
    }
    plan.rows = kept;
    // Rows moved here come after those skipped while reading; sorting by line restores file order,
    // which report's merge needs.
    std::sort(plan.skipped.begin(), plan.skipped.end(),
              [](const Skipped& a, const Skipped& b) { return a.line < b.line; });
}

// The first free numbers, as adding one site after the other would take them.
void number(Plan& plan, Database& db)
{
    // The walk below only moves forward, so it relies on these numbers being ascending.
    const QList<int> used = SiteDatabase::siteNumbers(db);
    qsizetype next = 0;
    int candidate = 1;
    for (Row& row : plan.rows) {
        // Example: used 1, 2, 4 and three rows: candidates 1 and 2 are passed over, the first row
        // gets 3, then 4 is passed over and the next rows get 5 and 6.
        while (next < used.size() && used.at(next) <= candidate) {
            if (used.at(next) == candidate)
                ++candidate;
            ++next;
        }
        row.table = SiteDatabase::siteTableName(candidate++);
    }
}

QString plural(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

Plan read(QIODevice& in, Database& db, DataControl& data, bool withLogin)
{
    Plan plan;
    SiteCsv::Reader reader(in);
    const Layout layout = readHeader(reader, withLogin, plan.warnings);
    QHash<QString, int> names;
    QHash<QString, int> urls;
    QHash<int, QString> texts;
    SiteCsv::Record record;
    int rows = 0;
    while (reader.next(record)) {
        // Every record after the header counts, skipped ones included, and going past the limit
        // stops the whole read.
        if (++rows > MaxRows)
            throw Failure(
                QStringLiteral("holds more than %1 rows; import it in parts").arg(MaxRows));
        Row row;
        QString reason = checkRow(record, layout, withLogin, row);
        // Duplicates within the file are tested only for rows that passed checkRow; the first row
        // with a name or address keeps it and later ones name its line.
        if (reason.isEmpty() && names.contains(row.site.name))
            reason =
                QStringLiteral("the name is already on line %1").arg(names.value(row.site.name));
        if (reason.isEmpty() && urls.contains(row.site.url))
            reason =
                QStringLiteral("the address is already on line %1").arg(urls.value(row.site.url));
        if (!reason.isEmpty()) {
            plan.skipped << Skipped{record.line, record.text, reason};
            continue;
        }
        // Only kept rows enter the hashes, so a skipped row never blocks a later one.
        names.insert(row.site.name, row.line);
        urls.insert(row.site.url, row.line);
        // Keyed by line, for skipStored to give a row moved to the skipped ones its text.
        texts.insert(row.line, record.text);
        plan.rows << row;
    }
    // Stored sites are dropped before numbering, so a skipped row takes no number.
    skipStored(plan, texts, db, data);
    number(plan, db);
    return plan;
}

void store(Plan& plan, Database& db, DataControl& data, bool withLogin)
{
    // The write lock at once: what is read here cannot change before it is written.
    Transaction work(db, Transaction::Immediate);
    // Checked again under the lock: a site stored since read now skips its row, and the numbers
    // are taken afresh, so plan's tables may change here.
    QHash<int, QString> texts;
    skipStored(plan, texts, db, data);
    number(plan, db);
    const QList<FieldDef> fields = SiteDatabase::siteTableFields(withLogin);
    try {
        for (const Row& row : std::as_const(plan.rows)) {
            // Every row's table and record are made inside the one transaction, so a failure on
            // any row leaves none of the earlier ones stored.
            db.createTable(row.table, fields);
            data.selectTable(row.table);
            data.addNew();
            data.setField(QStringLiteral("SiteName"), row.site.name);
            data.setField(QStringLiteral("URL"), row.site.url);
            data.setField(QStringLiteral("Checked"), row.checked);
            // An empty admin-page address is stored as the empty text, as the dialog stores it.
            data.setField(QStringLiteral("Indiv"),
                          row.site.indiv.isNull() ? QStringLiteral("") : row.site.indiv);
            if (withLogin) {
                data.setField(QStringLiteral("Login"), row.site.login);
                data.setField(QStringLiteral("Pass"), row.site.password);
            }
            data.update();
        }
        work.commit();
    } catch (...) {
        data.cancelUpdate();
        // The cursor may stand on a table that was never kept.
        data.reset();
        throw;
    }
    // Reset on success too, so the cursor never stays on the last new table.
    data.reset();
}

QStringList report(const Plan& plan, Stage stage)
{
    QStringList lines;
    for (const QString& warning : plan.warnings)
        lines << QStringLiteral("warning: ") + warning;
    const QString added = stage == Stage::Stored   ? QStringLiteral("added as")
                          : stage == Stage::DryRun ? QStringLiteral("would be added as")
                                                   : QStringLiteral("to be added as");
    qsizetype r = 0;
    qsizetype s = 0;
    // Both lists are in line order and no line is in both, so this two-way merge gives the file's
    // order.
    while (r < plan.rows.size() || s < plan.skipped.size()) {
        if (s >= plan.skipped.size() ||
            (r < plan.rows.size() && plan.rows.at(r).line < plan.skipped.at(s).line)) {
            const Row& row = plan.rows.at(r++);
            lines << QStringLiteral("line %1: %2 %3: %4")
                         .arg(row.line)
                         .arg(added, row.table, quoted(row.site.name));
        } else {
            const Skipped& skipped = plan.skipped.at(s++);
            lines << QStringLiteral("line %1: skipped, %2: %3")
                         .arg(skipped.line)
                         .arg(skipped.reason, quoted(skipped.text));
        }
    }
    const QString count = plural(plan.rows.size(), "site", "sites");
    const QString skippedCount = plural(plan.skipped.size(), "row", "rows");
    switch (stage) {
    case Stage::Stored:
        lines << QStringLiteral("%1 added, %2 skipped.").arg(count, skippedCount);
        break;
    case Stage::DryRun:
        lines << QStringLiteral("%1 would be added, %2 skipped; nothing was stored.")
                     .arg(count, skippedCount);
        break;
    case Stage::Preview:
        lines << QStringLiteral("%1 to be added, %2 skipped.").arg(count, skippedCount);
        break;
    }
    return lines;
}

} // namespace SiteImport
