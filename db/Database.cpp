/*
 * Wraps one read-write SQLite connection to the encrypted site database. open takes a shared file
 * lock, opens the file, applies the key and proves it with a first query before anything else
 * runs. Every statement goes through statement(), which caches up to 256 prepared statements by
 * their SQL text and evicts the least recently used; schema changes finalize the cached statements
 * that name the table. Failures pass through fail(), which records the error list and then throws
 * EngineError. Transaction nests savepoints over a depth counter kept in Database.
 */
#include "db/Database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {
// Anchored, so the whole name must match: System, or Site and a number from 1 to 999999999 with no
// leading zero, so Site12 passes but Site0 and Site012 do not.
const QRegularExpression& tableNamePattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("System|Site[1-9][0-9]{0,8}")));
    return re;
}

// A letter, then up to 63 letters or digits; no quote or punctuation can appear, which is what
// lets quoteIdentifier paste the name into DDL.
const QRegularExpression& fieldNamePattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9]{0,63}")));
    return re;
}

// Builds the clause used by both CREATE TABLE and ALTER TABLE ADD COLUMN. Every CHECK admits NULL.
// The Date GLOB checks only the digit layout yyyy-mm-dd, not the calendar.
QString columnDefinition(const FieldDef& f)
{
    const QString q = quoteIdentifier(f.name);
    switch (f.type) {
    case FieldType::Date:
        return q + QStringLiteral(" TEXT CHECK (%1 IS NULL OR %1 GLOB "
                                  "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]')")
                       .arg(q);
    case FieldType::Double:
        return q + QStringLiteral(" REAL");
    case FieldType::YesNo:
        return q + QStringLiteral(" INTEGER CHECK (%1 IS NULL OR %1 IN (0, 1))").arg(q);
    case FieldType::Text:
        break;
    }
    // Example: a Text field "Name" of size 10 without allowEmpty gives "Name" TEXT CHECK ("Name"
    // IS NULL OR (length("Name") <= 10 AND "Name" <> '')); size 0 with allowEmpty gives plain
    // TEXT.
    QStringList checks;
    if (f.size > 0)
        checks << QStringLiteral("length(%1) <= %2").arg(q).arg(f.size);
    if (!f.allowEmpty)
        checks << QStringLiteral("%1 <> ''").arg(q);
    if (checks.isEmpty())
        return q + QStringLiteral(" TEXT");
    return q + QStringLiteral(" TEXT CHECK (%1 IS NULL OR (%2))").arg(q, checks.join(" AND "));
}
} // namespace

QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::isValidTableName(const QString& name)
{
    return tableNamePattern().match(name).hasMatch();
}

bool Database::isSiteTableName(const QString& name)
{
    return name != QLatin1String("System") && isValidTableName(name);
}

// Any earlier connection is closed first. Each failure after the lock is taken undoes the steps
// before it, so a failed open leaves the object closed with the failure in errors().
void Database::open(const QString& path, const ConnectString& connect)
{
    close();
    m_errors.clear();
    const QFileInfo info(path);
    if (!info.exists())
        fail(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(path));
    if (!info.isFile())
        fail(SQLITE_CANTOPEN, QStringLiteral("'%1' is not a database file.").arg(path));

    try {
        m_lock = std::make_unique<FileLock>(path, FileLock::Shared);
    } catch (const EngineError& e) {
        m_errors = e.errors();
        throw;
    }
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A null db means no handle could be made, so only the generic text of the code is
        // available.
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        m_lock.reset();
        fail(rc, QStringLiteral("%1: %2").arg(msg, path));
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    const QByteArray key = connect.pwd.toUtf8();
    rc = sqlite3_key(m_db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        const int code = rc;
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        fail(code, msg);
    }
    // The key is only tried by the first statement; a wrong one fails here.
    try {
        sqlite3_stmt* st = statement(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'System'"));
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            failFromEngine(rc);
        // A nonzero count means a System table exists. The reset frees the cached statement for
        // its next use.
        const bool hasSystem = sqlite3_column_int(st, 0) > 0;
        sqlite3_reset(st);
        if (!hasSystem)
            fail(SQLITE_NOTADB,
                 QStringLiteral("'%1' holds no System table: it is no Tarvo database.").arg(path));
        // The engine falls back to reading only when the file cannot be written; nothing could
        // be stored then.
        if (sqlite3_db_readonly(m_db, "main") == 1)
            fail(SQLITE_READONLY,
                 QStringLiteral("'%1' cannot be written: check its permissions.").arg(path));
        // Room for the pages that the totals read, so that they are decrypted once.
        exec(QStringLiteral("PRAGMA cache_size = -16384"));
    } catch (const EngineError&) {
        const QList<EngineErrorEntry> errs = m_errors;
        close();
        m_errors = errs;
        throw;
    }
}

// Cached statements are finalized before the handle is closed. The lock is released only after the
// file is no longer in use.
void Database::close() noexcept
{
    finalizeStatements();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_lock.reset();
    m_path.clear();
}

void Database::finalizeStatements()
{
    for (const CachedStatement& cached : std::as_const(m_statements))
        sqlite3_finalize(cached.statement);
    m_statements.clear();
}

void Database::requireOpen()
{
    if (!m_db)
        fail(EngineErrors::NotOpen, QStringLiteral("The database is not open."));
}

void Database::fail(int number, const QString& description)
{
    m_errors = {{number, description}};
    throw EngineError(m_errors);
}

void Database::failFromEngine(int code)
{
    const QString msg =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    fail(code, msg);
}

// A cached statement comes back reset and with every parameter cleared to NULL. It stays owned by
// the cache, so callers must not finalize it. The key is the exact SQL text, so two spellings of
// one query get separate entries.
sqlite3_stmt* Database::statement(const QString& sql)
{
    requireOpen();
    const auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        found->lastUse = ++m_uses;
        sqlite3_reset(found->statement);
        sqlite3_clear_bindings(found->statement);
        return found->statement;
    }
    // Site tables each bring their own statements: the cache keeps the most recently used.
    if (m_statements.size() >= 256) {
        // m_uses only grows, so every entry has a distinct stamp and the smallest one is the least
        // recently used.
        auto oldest = m_statements.begin();
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        sqlite3_finalize(oldest->statement);
        m_statements.erase(oldest);
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), text.size(), &st, nullptr);
    if (rc != SQLITE_OK)
        failFromEngine(rc);
    m_statements.insert(sql, CachedStatement{st, ++m_uses});
    return st;
}

// Rows are discarded. The reset comes before the check, so the statement is not left mid-run when
// fail throws; only SQLITE_DONE counts as success.
void Database::exec(const QString& sql)
{
    sqlite3_stmt* st = statement(sql);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        failFromEngine(rc);
}

// The underscore is escaped so that it matches only itself; indexes are left out by the type test.
QStringList Database::tableNames()
{
    sqlite3_stmt* st = statement(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"));
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        failFromEngine(rc);
    return names;
}

int Database::tableCount()
{
    return tableNames().size();
}

void Database::findTable(const QString& name)
{
    requireOpen();
    // Asked of the schema the connection holds in memory: no statement, no scan of the catalogue.
    const QByteArray n = name.toUtf8();
    const int rc = sqlite3_table_column_metadata(m_db, "main", n.constData(), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    // For this call SQLITE_ERROR means the table is not there; any other code, such as a busy
    // file, is passed on as the engine reported it.
    if (rc == SQLITE_OK)
        return;
    if (rc == SQLITE_ERROR)
        fail(EngineErrors::TableNotFound,
             QStringLiteral("The engine cannot find the input table '%1'.").arg(name));
    failFromEngine(rc);
}

// Every name is checked before any SQL runs, so a bad field creates nothing.
void Database::createTable(const QString& name, const QList<FieldDef>& fields)
{
    requireOpen();
    if (!isValidTableName(name))
        fail(EngineErrors::InvalidName,
             QStringLiteral("'%1' is not a valid table name.").arg(name));
    if (fields.isEmpty())
        fail(EngineErrors::InvalidName, QStringLiteral("Table '%1' has no fields.").arg(name));
    QStringList columns;
    bool hasDate = false;
    for (const FieldDef& f : fields) {
        if (!fieldNamePattern().match(f.name).hasMatch())
            fail(EngineErrors::InvalidName,
                 QStringLiteral("'%1' is not a valid field name.").arg(f.name));
        columns << columnDefinition(f);
        hasDate = hasDate || f.type == FieldType::Date;
    }
    // DDL cannot take parameters; both names were checked against fixed patterns above.
    Transaction work(*this);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), columns.join(", ")));
    // Day look-ups and month sums go through the date.
    if (hasDate)
        exec(QStringLiteral("CREATE INDEX %1 ON %2 (\"Date\")")
                 .arg(quoteIdentifier(name + QStringLiteral("_Date")), quoteIdentifier(name)));
    work.commit();
}

void Database::addColumns(const QString& table, const QList<FieldDef>& fields)
{
    requireOpen();
    if (!isValidTableName(table))
        fail(EngineErrors::InvalidName,
             QStringLiteral("'%1' is not a valid table name.").arg(table));
    for (const FieldDef& f : fields) {
        if (!fieldNamePattern().match(f.name).hasMatch())
            fail(EngineErrors::InvalidName,
                 QStringLiteral("'%1' is not a valid field name.").arg(f.name));
    }
    findTable(table);
    // A statement prepared before names the old columns until it is stepped again.
    forgetStatementsOn(table);
    // Either every field is added or none; the names were checked against fixed patterns.
    Transaction work(*this);
    for (const FieldDef& f : fields)
        exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                 .arg(quoteIdentifier(table), columnDefinition(f)));
    work.commit();
}

// The quoted form is searched for anywhere in the SQL text; the closing quote keeps "Site1" from
// matching statements on "Site12".
void Database::forgetStatementsOn(const QString& table)
{
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it.key().contains(quoteIdentifier(table))) {
            sqlite3_finalize(it->statement);
            it = m_statements.erase(it);
        } else {
            ++it;
        }
    }
}

void Database::dropTable(const QString& name)
{
    requireOpen();
    if (!isSiteTableName(name))
        fail(EngineErrors::InvalidName, QStringLiteral("Table '%1' cannot be dropped.").arg(name));
    findTable(name);
    // Statements prepared on the table would keep it busy.
    forgetStatementsOn(name);
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
}

// The savepoint name ends in the nesting depth, 0 for the outermost. BEGIN IMMEDIATE runs only
// when no Transaction is open and the connection is in autocommit; otherwise the SAVEPOINT alone
// starts a deferred transaction or nests inside the running one.
Transaction::Transaction(Database& db, Mode mode)
    : m_db(db), m_name(QStringLiteral("tarvo_%1").arg(db.m_transactions))
{
    if (mode == Immediate && m_db.isOpen() && m_db.m_transactions == 0 &&
        sqlite3_get_autocommit(m_db.m_db)) {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_began = true;
    }
    try {
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
    } catch (const EngineError&) {
        // Without this, a failed SAVEPOINT would leave the BEGIN IMMEDIATE holding the write lock;
        // the depth is not raised.
        if (m_began)
            sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    ++m_db.m_transactions;
}

// Reached only without a successful commit(). ROLLBACK TO undoes the work but keeps the savepoint,
// so RELEASE must follow to remove it. Errors are swallowed because a destructor must not throw.
Transaction::~Transaction()
{
    if (!m_open)
        return;
    --m_db.m_transactions;
    // Undoing keeps the error that made the caller give up as the engine's last one.
    const QList<EngineErrorEntry> errors = m_db.m_errors;
    try {
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
        if (m_began)
            m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const EngineError&) {
    }
    m_db.m_errors = errors;
}

// RELEASE merges this savepoint into the enclosing one, or ends a transaction that the savepoint
// itself began; only a BEGIN IMMEDIATE needs COMMIT. If RELEASE throws, m_open stays true and the
// destructor rolls back.
void Transaction::commit()
{
    m_db.exec(QStringLiteral("RELEASE ") + m_name);
    m_open = false;
    --m_db.m_transactions;
    if (!m_began)
        return;
    try {
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (const EngineError&) {
        // A commit that could not get the file leaves nothing half-written behind.
        const QList<EngineErrorEntry> errors = m_db.m_errors;
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_db.m_errors = errors;
        throw;
    }
}
