#pragma once

#include "db/EngineError.h"
#include "db/FileLock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

enum class FieldType
{
    Text,
    Date,
    Double,
    YesNo
};

// A field of a new table. Text fields of a given size refuse longer text, and the empty text
// unless allowEmpty is set.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool allowEmpty = true;
};

// What opening the site database takes besides the file: the user and the database password,
// each a value of its own, so that the password may hold any character (";" included).
struct ConnectString
{
    QString uid;
    QString pwd;
};

// The one connection to the encrypted site database. Every failure throws EngineError and is
// also kept as the engine's error list, which the repair reads.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file read-write; the key is the connect string's password. A missing
    // file, a wrong key or a file that holds no System table is an engine error.
    void open(const QString& path, const ConnectString& connect);
    void close() noexcept;
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    QStringList tableNames();
    int tableCount();
    // Throws TableNotFound when the database holds no table of that name.
    void findTable(const QString& name);
    void createTable(const QString& name, const QList<FieldDef>& fields);
    void dropTable(const QString& name);
    // Adds the fields to an existing table in one transaction: all of them or none.
    void addColumns(const QString& table, const QList<FieldDef>& fields);

    // The errors of the last failed operation, first one first.
    const QList<EngineErrorEntry>& errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }

    // Only "System" and "Site" followed by a number from 1 are table names here.
    static bool isValidTableName(const QString& name);
    static bool isSiteTableName(const QString& name);

    // For the binding's own classes: a cached prepared statement, reset and unbound.
    sqlite3_stmt* statement(const QString& sql);
    sqlite3* handle() const { return m_db; }
    // Throws the engine's current error (code and message of the connection).
    [[noreturn]] void failFromEngine(int code);
    [[noreturn]] void fail(int number, const QString& description);
    void exec(const QString& sql);

private:
    void requireOpen();
    void finalizeStatements();
    void forgetStatementsOn(const QString& table);

    sqlite3* m_db = nullptr;
    std::unique_ptr<FileLock> m_lock;
    QString m_path;
    struct CachedStatement
    {
        sqlite3_stmt* statement = nullptr;
        quint64 lastUse = 0;
    };
    QHash<QString, CachedStatement> m_statements;
    quint64 m_uses = 0;
    int m_transactions = 0;
    friend class Transaction;
    QList<EngineErrorEntry> m_errors;
};

// Work on the database that is kept whole or not at all: changes made while it lives are
// undone unless commit() is called. Transactions nest.
class Transaction
{
public:
    // Immediate takes the write lock at once when it is the outermost transaction, so that what
    // is read in it cannot be changed by another program before it writes.
    enum Mode
    {
        Deferred,
        Immediate
    };
    explicit Transaction(Database& db, Mode mode = Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    QString m_name;
    bool m_open = true;
    bool m_began = false;
};

// Quotes an identifier that has already been checked to be a plain name.
QString quoteIdentifier(const QString& name);
