#include "db/Maintenance.h"

#include "db/DatabaseKeys.h"
#include "db/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Maintenance {
namespace {

constexpr qint64 LowestRowid = std::numeric_limits<qint64>::min();
constexpr qint64 HighestRowid = std::numeric_limits<qint64>::max();

QString shown(const QString& path)
{
    return QLatin1Char('\'') + QDir::toNativeSeparators(path) + QLatin1Char('\'');
}

// A failed file step has no engine error: it gets the system's description.
[[noreturn]] void failFileStep(const QString& what, int error)
{
    throw EngineError(EngineErrors::FileStep,
                      what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error)));
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        failFileStep(QStringLiteral("Cannot open ") + shown(path), errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        failFileStep(QStringLiteral("Cannot write ") + shown(path) + QStringLiteral(" to disk"),
                     error);
}

// Names from the file's own catalogue may hold any character.
QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The new file. Only this object creates it, exclusively, so that the export can never merge
// into a file somebody else made; it is removed again unless it took the old file's place.
class CopyFile
{
public:
    explicit CopyFile(const QString& path) : m_path(path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            failFileStep(QStringLiteral("Cannot create ") + shown(path), errno);
        ::close(fd);
    }
    ~CopyFile()
    {
        if (!m_placed)
            ::unlink(QFile::encodeName(m_path).constData());
    }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;

    const QString& path() const { return m_path; }

    // Makes the copy durable, then renames it over the target in one step and makes the new
    // name durable too. The copy takes the owner, group and mode of the file it replaces, so
    // that whoever could use the old file can use the new one.
    void replace(const QString& target)
    {
        struct stat old;
        if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
            const QByteArray copy = QFile::encodeName(m_path);
            if (::chown(copy.constData(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
                failFileStep(QStringLiteral("Cannot give %1 the owner of %2")
                                 .arg(shown(m_path), shown(target)),
                             errno);
            if (::chmod(copy.constData(), old.st_mode & 07777) != 0)
                failFileStep(QStringLiteral("Cannot give %1 the permissions of %2")
                                 .arg(shown(m_path), shown(target)),
                             errno);
        }
        syncPath(m_path, O_RDONLY);
        if (::rename(QFile::encodeName(m_path).constData(),
                     QFile::encodeName(target).constData()) != 0)
            failFileStep(QStringLiteral("Cannot rename %1 to %2").arg(shown(m_path), shown(target)),
                         errno);
        m_placed = true;
        // The new file is complete under the old name now; syncing the folder only makes the
        // name last, and its failure would not undo a compaction that has taken place.
        const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    QString m_path;
    bool m_placed = false;
};

class Statement
{
public:
    explicit Statement(sqlite3_stmt* st) : m_st(st) {}
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    operator sqlite3_stmt*() const { return m_st; }

    // One step, then reset, so that no read stays open on a damaged page.
    int stepOnce()
    {
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        return rc;
    }

private:
    sqlite3_stmt* m_st;
};

// A connection of its own to an existing file, keyed and checked.
class Connection
{
public:
    Connection(const QString& path, const QString& password)
    {
        sqlite3* db = nullptr;
        const QByteArray file = QFile::encodeName(path);
        const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        m_db.reset(db);
        if (rc != SQLITE_OK)
            fail(rc, QStringLiteral(": ") + QDir::toNativeSeparators(path));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 5000);
        const QByteArray key = password.toUtf8();
        if (sqlite3_key(db, key.constData(), key.size()) != SQLITE_OK)
            fail(sqlite3_errcode(db));
        // A wrong key shows only when the first page is read.
        Statement check(prepare(QStringLiteral("SELECT count(*) FROM sqlite_master")));
        const int checked = check.stepOnce();
        if (checked != SQLITE_ROW)
            fail(checked);
    }

    sqlite3* handle() const { return m_db.get(); }

    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(handle(), text.constData(), text.size(), &st, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        return st;
    }

    void exec(const QString& sql)
    {
        Statement st(prepare(sql));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(rc);
    }

    qint64 integer(const QString& sql)
    {
        Statement st(prepare(sql));
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW)
            fail(rc);
        return sqlite3_column_int64(st, 0);
    }

    [[noreturn]] void fail(int rc, const QString& suffix = QString()) const
    {
        const QString msg = m_db && sqlite3_errcode(handle()) != SQLITE_OK
                                ? QString::fromUtf8(sqlite3_errmsg(handle()))
                                : QString::fromUtf8(sqlite3_errstr(rc));
        throw EngineError(rc, msg + suffix);
    }

private:
    struct Closer
    {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

void copyUserVersion(Connection& from, Connection& to, const QString& schema)
{
    // PRAGMA takes no parameters; the value is an integer read from the engine.
    to.exec(QStringLiteral("PRAGMA %1user_version = %2")
                .arg(schema, QString::number(from.integer(QStringLiteral("PRAGMA user_version")))));
}

struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
};

// Copies what can still be read of a possibly damaged file into a new one, row by row, skipping
// the rows of pages that fail to read.
class Salvage
{
public:
    Salvage(Connection& from, Connection& to) : m_from(from), m_to(to) {}

    qint64 run()
    {
        const QList<SchemaObject> schema = readSchema();
        qint64 skipped = 0;
        for (const SchemaObject& o : schema) {
            if (o.type == QLatin1String("table")) {
                define(o.sql);
                skipped += copyRows(o.name, indexesOf(schema, o.name));
            }
        }
        // Indexes, views and triggers come after the rows: built once, fired never.
        for (const SchemaObject& o : schema) {
            if (o.type != QLatin1String("table"))
                define(o.sql);
        }
        return skipped;
    }

private:
    struct Gap
    {
        qint64 first;
        std::optional<qint64> end; // none: up to the end of the table
    };

    QList<SchemaObject> readSchema()
    {
        Statement st(m_from.prepare(
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                           "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                           "ORDER BY rowid")));
        QList<SchemaObject> objects;
        int rc;
        const auto text = [&st](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
        };
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            objects << SchemaObject{text(0), text(1), text(2), text(3)};
        if (rc != SQLITE_DONE)
            m_from.fail(rc);
        return objects;
    }

    static QStringList indexesOf(const QList<SchemaObject>& schema, const QString& table)
    {
        QStringList names;
        for (const SchemaObject& o : schema) {
            if (o.type == QLatin1String("index") && o.table == table)
                names << o.name;
        }
        return names;
    }

    // The catalogue's own definitions, run only as the single CREATE statement they must be.
    void define(const QString& sql)
    {
        const auto refuse = [&sql]() {
            throw EngineError(
                EngineErrors::InvalidName,
                QStringLiteral("Unexpected definition in the catalogue: %1").arg(sql));
        };
        if (!sql.trimmed().startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive))
            refuse();
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(m_to.handle(), text.constData(), text.size(), &raw, &tail);
        if (rc != SQLITE_OK)
            m_to.fail(rc);
        Statement st(raw);
        if (!QByteArray(tail).trimmed().isEmpty())
            refuse();
        if (sqlite3_step(st) != SQLITE_DONE)
            m_to.fail(sqlite3_errcode(m_to.handle()));
    }

    qint64 copyRows(const QString& table, const QStringList& indexes)
    {
        const QString t = quoted(table);
        Statement scan(m_from.prepare(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ?1 ORDER BY rowid").arg(t)));
        Statement probe(
            m_from.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?1").arg(t)));
        const int columns = sqlite3_column_count(scan);
        QStringList names{QStringLiteral("rowid")};
        QStringList params{QStringLiteral("?1")};
        for (int i = 1; i < columns; ++i) {
            names << quoted(QString::fromUtf8(sqlite3_column_name(scan, i)));
            params << QStringLiteral("?%1").arg(i + 1);
        }
        Statement insert(m_to.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(t, names.join(QLatin1String(", ")), params.join(QLatin1String(", ")))));

        qint64 skipped = 0;
        std::optional<qint64> next = LowestRowid;
        while (next) {
            sqlite3_bind_int64(scan, 1, *next);
            int rc;
            while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i)
                    sqlite3_bind_value(insert, i + 1, sqlite3_column_value(scan, i));
                if (insert.stepOnce() != SQLITE_DONE)
                    m_to.fail(sqlite3_errcode(m_to.handle()));
                const qint64 rowid = sqlite3_column_int64(scan, 0);
                next = rowid == HighestRowid ? std::nullopt : std::optional<qint64>(rowid + 1);
                if (!next)
                    break;
            }
            sqlite3_reset(scan);
            if (rc == SQLITE_DONE || !next)
                break;
            if (!isDamage(rc))
                m_from.fail(rc);
            const Gap gap = damagedRange(probe, *next, rc);
            skipped += lostRows(table, indexes, gap);
            next = gap.end;
        }
        return skipped;
    }

    bool readable(Statement& probe, qint64 rowid)
    {
        sqlite3_bind_int64(probe, 1, rowid);
        const int rc = probe.stepOnce();
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return true;
        if (!isDamage(rc))
            m_from.fail(rc);
        return false;
    }

    // The first row number from `from` on whose look-up reads (or fails) as wanted: steps that
    // double until one does, then halving back to where it changes.
    std::optional<qint64> firstWhere(Statement& probe, qint64 from, bool wanted)
    {
        if (readable(probe, from) == wanted)
            return from;
        qint64 below = from;
        quint64 span = 1;
        qint64 above;
        for (;;) {
            above = quint64(HighestRowid) - quint64(from) < span ? HighestRowid
                                                                 : qint64(quint64(from) + span);
            if (readable(probe, above) == wanted)
                break;
            if (above == HighestRowid)
                return std::nullopt;
            below = above;
            span *= 2;
        }
        while (quint64(above) - quint64(below) > 1) {
            const qint64 middle = below + qint64((quint64(above) - quint64(below)) / 2);
            (readable(probe, middle) == wanted ? above : below) = middle;
        }
        return above;
    }

    Gap damagedRange(Statement& probe, qint64 from, int scanError)
    {
        const std::optional<qint64> first = firstWhere(probe, from, false);
        if (!first) {
            // The scan failed where no single row fails: nothing to skip past.
            throw EngineError(scanError, QStringLiteral("%1 (table read)")
                                             .arg(QString::fromUtf8(sqlite3_errstr(scanError))));
        }
        // Row numbers are given from 1 on; doubling steps from far below would leap over them.
        return {*first, firstWhere(probe, std::max(*first, qint64(1)), true)};
    }

    qint64 lostRows(const QString& table, const QStringList& indexes, const Gap& gap)
    {
        const qint64 last = gap.end ? *gap.end - 1 : HighestRowid;
        for (const QString& index : indexes) {
            Statement count(m_from.prepare(
                QStringLiteral(
                    "SELECT count(*) FROM %1 INDEXED BY %2 WHERE rowid BETWEEN ?1 AND ?2")
                    .arg(quoted(table), quoted(index))));
            sqlite3_bind_int64(count, 1, gap.first);
            sqlite3_bind_int64(count, 2, last);
            const int rc = sqlite3_step(count);
            if (rc == SQLITE_ROW)
                return sqlite3_column_int64(count, 0);
            sqlite3_reset(count);
            if (!isDamage(rc))
                m_from.fail(rc);
        }
        // Rows of this database are numbered without gaps, in the order added.
        if (!gap.end)
            return 0;
        return std::max<qint64>(0, *gap.end - std::max(gap.first, qint64(1)));
    }

    Connection& m_from;
    Connection& m_to;
};

QStringList integrityProblems(Connection& db)
{
    Statement st(db.prepare(QStringLiteral("PRAGMA integrity_check")));
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    // The key was checked on opening: a check that breaks off has found damage too.
    if (rc != SQLITE_DONE)
        problems << QString::fromUtf8(sqlite3_errmsg(db.handle()));
    return problems;
}

struct Paths
{
    explicit Paths(const QString& file)
        : database(QFileInfo(file).absoluteFilePath()), copy(copyPath(database))
    {
    }
    QString database;
    QString copy;
};

} // namespace

QString copyPath(const QString& database)
{
    const QFileInfo info(database);
    const QString suffix = info.suffix();
    return info.dir().absoluteFilePath(info.completeBaseName() + QLatin1Char('1') +
                                       (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

namespace {
// Writes every table, index and record and the user version into the copy, encrypted with
// toKey, and puts the copy in the file's place.
void exportCopy(const QString& database, const QString& fromKey, const QString& toKey)
{
    const Paths paths(database);
    const FileLock alone(paths.database, FileLock::Exclusive);
    CopyFile copy(paths.copy);
    {
        Connection db(paths.database, fromKey);
        Statement attach(db.prepare(QStringLiteral("ATTACH DATABASE ?1 AS tarvo_copy KEY ?2")));
        const QByteArray file = QFile::encodeName(copy.path());
        const QByteArray key = toKey.toUtf8();
        sqlite3_bind_text(attach, 1, file.constData(), file.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach, 2, key.constData(), key.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(attach) != SQLITE_DONE)
            db.fail(sqlite3_errcode(db.handle()));
        // The copy is thrown away on any failure and synced once at the end, so it needs
        // neither a journal nor syncs of its own.
        db.exec(QStringLiteral("PRAGMA tarvo_copy.journal_mode = OFF"));
        db.exec(QStringLiteral("PRAGMA tarvo_copy.synchronous = OFF"));
        // One transaction: a consistent snapshot of the old file, one commit for all tables.
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("SELECT sqlcipher_export('tarvo_copy')"));
        copyUserVersion(db, db, QStringLiteral("tarvo_copy."));
        db.exec(QStringLiteral("COMMIT"));
        db.exec(QStringLiteral("DETACH DATABASE tarvo_copy"));
    }
    copy.replace(paths.database);
}
} // namespace

void compact(const QString& database)
{
    const QString key = DatabaseKeys::connectString(database).pwd;
    exportCopy(database, key, key);
}

void rekey(const QString& database, const QString& oldKey, const QString& newKey)
{
    exportCopy(database, oldKey, newKey);
}

RepairReport repair(const QString& database)
{
    const Paths paths(database);
    const FileLock alone(paths.database, FileLock::Exclusive);
    const QString password = DatabaseKeys::connectString(paths.database).pwd;
    CopyFile copy(paths.copy);
    RepairReport report;
    {
        Connection from(paths.database, password);
        report.problems = integrityProblems(from);
        Connection to(copy.path(), password);
        to.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        to.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        to.exec(QStringLiteral("BEGIN"));
        report.skippedRows = Salvage(from, to).run();
        copyUserVersion(from, to, QString());
        to.exec(QStringLiteral("COMMIT"));
    }
    copy.replace(paths.database);
    return report;
}

} // namespace Maintenance
