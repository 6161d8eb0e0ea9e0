/*
 * Offers a record cursor over one SQLite table at a time, with edit and add buffering. selectTable
 * loads the column names and maps each declared type to a field kind. The cursor then keeps the
 * current record by rowid. Reads convert stored values to dates, doubles, booleans or text through
 * fromStored. setField converts values through toStored into a pending map, and update writes that
 * map in one statement. Reading and moving calls, edit and addNew select the System table first
 * when none has been selected. Failures are raised through the Database's fail helpers.
 */
#include "db/DataControl.h"

#include "base/OutsideText.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {
// Rowid order stands for record order everywhere: first record, next record and first match.
const QString FirstRecord = QStringLiteral("ORDER BY rowid LIMIT 1");

QVariant columnValue(sqlite3_stmt* st, int i)
{
    // Maps the storage class of this one value, not the column's declared type, to a QVariant;
    // anything but NULL, integer or float is read as text.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

void bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    // Null and invalid values become SQL NULL. Double and whole-number types keep numeric storage,
    // and anything else is bound as its text.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
    } else if (v.typeId() == QMetaType::Double) {
        sqlite3_bind_double(st, i, v.toDouble());
    } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        sqlite3_bind_int64(st, i, v.toLongLong());
    } else {
        const QByteArray t = v.toString().toUtf8();
        // SQLITE_TRANSIENT is needed because t is a local that dies before the statement steps.
        sqlite3_bind_text(st, i, t.constData(), t.size(), SQLITE_TRANSIENT);
    }
}

bool parseYesNo(const QVariant& v, bool* ok)
{
    *ok = true;
    // Text is accepted as true/yes/-1/1 or false/no/0, in any case and with blanks. Other types
    // count as true when nonzero (2.5 gives true) and fail when they do not convert.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("-1") ||
            s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("0"))
            return false;
        *ok = false;
        return false;
    }
    bool num = false;
    const double d = v.toDouble(&num);
    *ok = num;
    return d != 0;
}
} // namespace

DataControl::DataControl(Database& db) : m_db(db) {}

void DataControl::fail(int number, const QString& description) const
{
    m_db.fail(number, description);
}

QDate DataControl::parseDayText(const QString& text)
{
    // Accepts m/d/yyyy with one or two digits for month and day and blanks around. QDate turns an
    // impossible day such as 2/30 into an invalid date.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

QString DataControl::dayText(const QDate& date)
{
    // Four digits always: the year 999 is read back as 0999, never as a two- or three-digit one.
    return QStringLiteral("%1/%2/%3")
        .arg(date.month())
        .arg(date.day())
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

void DataControl::reset()
{
    // After reset nothing is selected, so the next call that ensures a table selects System anew.
    m_table = QStringLiteral("System");
    m_selected = false;
    m_current = Row();
    m_mode = Mode::None;
    m_pending.clear();
    m_noMatch = false;
}

void DataControl::ensureTable()
{
    if (!m_selected)
        selectTable(m_table);
}

void DataControl::selectTable(const QString& table)
{
    if (!Database::isValidTableName(table))
        fail(EngineErrors::InvalidName,
             QStringLiteral("'%1' is not a valid table name.").arg(table));
    // m_selected stays false until both the columns and the first record are loaded. If either
    // step fails, the next ensureTable selects the table again.
    m_db.findTable(table);
    m_table = table;
    m_selected = false;
    m_mode = Mode::None;
    m_pending.clear();
    m_noMatch = false;
    loadColumns();
    m_current = fetch(FirstRecord, QVariant());
    m_selected = true;
}

void DataControl::loadColumns()
{
    // The statement that reads the first record also names the columns and their types.
    sqlite3_stmt* st = m_db.statement(
        QStringLiteral("SELECT rowid, * FROM %1 %2").arg(quoteIdentifier(m_table), FirstRecord));
    // Column 0 is the rowid the query adds, so the loop starts at 1, and m_columns, m_types and a
    // Row's values share indexes.
    m_columns.clear();
    m_types.clear();
    const int n = sqlite3_column_count(st);
    for (int i = 1; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* declared = sqlite3_column_decltype(st, i);
        const QString type = QString::fromUtf8(declared ? declared : "").toUpper();
        m_columns << name;
        // The declared type decides before the name: REAL reads as Double and INTEGER as yes/no.
        // Only otherwise does a column named Date become a date; everything else is text.
        if (type == QLatin1String("REAL"))
            m_types << FieldType::Double;
        else if (type == QLatin1String("INTEGER"))
            m_types << FieldType::YesNo;
        else if (name == QLatin1String("Date"))
            m_types << FieldType::Date;
        else
            m_types << FieldType::Text;
    }
}

DataControl::Row DataControl::fetch(const QString& sqlTail, const QVariant& arg)
{
    sqlite3_stmt* st = m_db.statement(
        QStringLiteral("SELECT rowid, * FROM %1 %2").arg(quoteIdentifier(m_table), sqlTail));
    // An invalid arg means the tail has no parameter; otherwise arg fills ?1.
    if (arg.isValid())
        bindValue(st, 1, arg);
    Row row;
    const int rc = sqlite3_step(st);
    // No row leaves an invalid Row, which marks the cursor as past the end or the table as empty.
    if (rc == SQLITE_ROW) {
        row.valid = true;
        row.rowid = sqlite3_column_int64(st, 0);
        const int n = sqlite3_column_count(st);
        row.values.reserve(n - 1);
        for (int i = 1; i < n; ++i)
            row.values << columnValue(st, i);
    }
    // The statement is reset before any throw, so it can be stepped again.
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db.failFromEngine(rc);
    return row;
}

void DataControl::moveNext()
{
    ensureTable();
    // Moving past the last record leaves m_current invalid, and a further moveNext then fails.
    if (!m_current.valid)
        fail(EngineErrors::NoCurrentRecord, QStringLiteral("No current record."));
    m_current = fetch(QStringLiteral("WHERE rowid > ?1 ORDER BY rowid LIMIT 1"), m_current.rowid);
}

void DataControl::moveFirst()
{
    ensureTable();
    m_current = fetch(FirstRecord, QVariant());
}

int DataControl::columnIndex(const QString& name) const
{
    return m_columns.indexOf(name);
}

bool DataControl::hasField(const QString& name) const
{
    // const_cast lets the const readers select the default table on first use, which changes
    // cursor state.
    const_cast<DataControl*>(this)->ensureTable();
    return columnIndex(name) >= 0;
}

QStringList DataControl::fieldNames() const
{
    const_cast<DataControl*>(this)->ensureTable();
    return m_columns;
}

QVariant DataControl::field(const QString& name) const
{
    const_cast<DataControl*>(this)->ensureTable();
    const int i = columnIndex(name);
    if (i < 0)
        fail(EngineErrors::ItemNotFound,
             QStringLiteral("Item '%1' not found in this collection.").arg(name));
    if (!m_current.valid)
        fail(EngineErrors::NoCurrentRecord, QStringLiteral("No current record."));
    // The stored value is converted by the column's kind on every read; an SQL NULL returns an
    // invalid QVariant.
    return fromStored(i, m_current.values.value(i));
}

QVariant DataControl::fromStored(int column, const QVariant& raw) const
{
    if (!raw.isValid())
        return QVariant();
    switch (m_types.at(column)) {
    case FieldType::Date: {
        // Dates are stored as ISO text; a stored text that is no ISO date reads as empty rather
        // than failing.
        const QDate d = QDate::fromString(raw.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Double:
        return QVariant(raw.toDouble());
    case FieldType::YesNo:
        // Any nonzero integer reads as true.
        return QVariant(raw.toLongLong() != 0);
    case FieldType::Text:
        break;
    }
    return QVariant(raw.toString());
}

QVariant DataControl::toStored(int column, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // A lambda lets each case raise the same error naming the column.
    const auto conversionError = [this, column]() {
        fail(EngineErrors::TypeConversion,
             QStringLiteral("Data type conversion error in field '%1'.").arg(m_columns.at(column)));
    };
    switch (m_types.at(column)) {
    case FieldType::Date: {
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (value.typeId() == QMetaType::QString) {
            // A text date is tried as m/d/yyyy first, then as ISO yyyy-mm-dd; both forms are
            // stored as ISO.
            d = parseDayText(value.toString());
            if (!d.isValid())
                d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        }
        // Years outside 1 to 9999 are refused, so the stored ISO text keeps four year digits and
        // sorts as the days do.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            conversionError();
        return QVariant(d.toString(Qt::ISODate));
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = value.typeId() == QMetaType::QString
                             ? value.toString().trimmed().toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            conversionError();
        return QVariant(d);
    }
    case FieldType::YesNo: {
        bool ok = false;
        const bool b = parseYesNo(value, &ok);
        if (!ok)
            conversionError();
        // Yes/no is stored as 1 or 0.
        return QVariant(qint64(b ? 1 : 0));
    }
    case FieldType::Text:
        break;
    }
    return QVariant(value.toString());
}

void DataControl::edit()
{
    ensureTable();
    if (!m_current.valid)
        fail(EngineErrors::NoCurrentRecord, QStringLiteral("No current record."));
    m_mode = Mode::Edit;
    m_pending.clear();
}

void DataControl::addNew()
{
    ensureTable();
    m_mode = Mode::Add;
    m_pending.clear();
}

void DataControl::cancelUpdate()
{
    m_mode = Mode::None;
    m_pending.clear();
}

void DataControl::setField(const QString& name, const QVariant& value)
{
    // setField needs a prior edit or addNew and does not select a table itself.
    if (m_mode == Mode::None)
        fail(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const int i = columnIndex(name);
    if (i < 0)
        fail(EngineErrors::ItemNotFound,
             QStringLiteral("Item '%1' not found in this collection.").arg(name));
    // Each value is converted at once, so a bad value fails here rather than at update. Setting a
    // field twice keeps the last value.
    m_pending.insert(i, toStored(i, value));
}

void DataControl::update()
{
    if (m_mode == Mode::None)
        fail(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    // The mode and pending values are copied and cleared before writing, so even a failed write
    // leaves no edit open and the caller must call edit or addNew again.
    const Mode mode = m_mode;
    const QMap<int, QVariant> pending = m_pending;
    cancelUpdate();
    // An edit with no fields set writes nothing, while an add with none inserts a record of
    // defaults.
    if (mode == Mode::Edit && pending.isEmpty())
        return;

    QStringList names;
    // QMap iterates by column index in ascending order, so these names and the values bound below
    // line up one to one.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        names << quoteIdentifier(m_columns.at(it.key()));
    QString sql;
    if (mode == Mode::Edit) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1 = ?%2").arg(names.at(i)).arg(i + 1);
        // The rowid takes the parameter after the last field: with two fields, ?1 and ?2 are set
        // and ?3 is the rowid.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                  .arg(quoteIdentifier(m_table), sets.join(", "))
                  .arg(names.size() + 1);
    } else if (names.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table));
    } else {
        QStringList params;
        for (int i = 0; i < names.size(); ++i)
            params << QStringLiteral("?%1").arg(i + 1);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(m_table), names.join(", "), params.join(", "));
    }
    sqlite3_stmt* st = m_db.statement(sql);
    int i = 1;
    for (const QVariant& v : pending)
        bindValue(st, i++, v);
    // i now equals names.size() + 1, the rowid's parameter.
    if (mode == Mode::Edit)
        sqlite3_bind_int64(st, i, m_current.rowid);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // Any result but DONE throws after the reset.
    if (rc != SQLITE_DONE)
        m_db.failFromEngine(rc);

    // The edited record is read back so m_current holds the values as stored. After an add to a
    // table that already has a current record, the cursor stays where it was.
    if (mode == Mode::Edit) {
        m_current = fetch(QStringLiteral("WHERE rowid = ?1"), m_current.rowid);
    } else if (!m_current.valid) {
        // A record added to an empty table becomes the current one.
        m_current = fetch(QStringLiteral("WHERE rowid = ?1"),
                          qint64(sqlite3_last_insert_rowid(m_db.handle())));
    }
}

void DataControl::findFirst(const QString& criteria)
{
    ensureTable();
    // Only the one criteria form Date = #m/d/yyyy# is understood. Any other text, or an impossible
    // day, fails as a syntax error.
    static const QRegularExpression re(QStringLiteral("^\\s*Date\\s*=\\s*#([^#]*)#\\s*$"));
    const QRegularExpressionMatch m = re.match(criteria);
    const QDate day = m.hasMatch() ? parseDayText(m.captured(1)) : QDate();
    if (!day.isValid())
        fail(EngineErrors::SyntaxInCriteria,
             QStringLiteral("Syntax error in date in query expression '%1'.")
                 .arg(OutsideText::prefix(criteria)));
    const int dateColumn = columnIndex(QStringLiteral("Date"));
    if (dateColumn < 0)
        fail(EngineErrors::ItemNotFound,
             QStringLiteral("Item 'Date' not found in this collection."));
    // The day is compared as ISO text, the form toStored writes, and the first match by rowid
    // wins.
    const Row found = fetch(QStringLiteral("WHERE \"Date\" = ?1 ORDER BY rowid LIMIT 1"),
                            day.toString(Qt::ISODate));
    // m_noMatch records the outcome; with no match the current record is kept.
    m_noMatch = !found.valid;
    if (found.valid)
        m_current = found;
}

void DataControl::dropTable(const QString& table)
{
    // System is selected first so the cursor no longer points into the table being dropped, even
    // when that table was the current one.
    selectTable(QStringLiteral("System"));
    m_db.dropTable(table);
}
