#pragma once

#include "db/Database.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// The shared cursor over one table at a time. Selecting a table puts it on the first record;
// records come in the order they were added. Date fields read back as QDate, Bytes as double,
// Checked as bool, text as QString, and a null as an invalid QVariant.
class DataControl
{
public:
    explicit DataControl(Database& db);

    // Selects a table: the cursor stands on its first record afterwards.
    void selectTable(const QString& table);
    QString recordSource() const { return m_table; }
    Database& database() { return m_db; }
    // Forgets the current table; the next use selects "System" again.
    void reset();

    bool eof() const { return !m_current.valid; }
    void moveNext();
    void moveFirst();

    bool hasField(const QString& name) const;
    QStringList fieldNames() const;
    QVariant field(const QString& name) const;

    void edit();
    void addNew();
    void setField(const QString& name, const QVariant& value);
    // Writes the edited or added record in one statement; a refused value leaves the table
    // as it was and the pending edit is dropped.
    void update();
    void cancelUpdate();

    // Criteria of the form "Date = #m/d/yyyy#". With no match the cursor stays and noMatch()
    // is true.
    void findFirst(const QString& criteria);
    bool noMatch() const { return m_noMatch; }

    // Drops a site table after moving the cursor to System.
    void dropTable(const QString& table);

    // Parses "m/d/yyyy" as the engine reads dates in criteria and in written values.
    static QDate parseDayText(const QString& text);
    static QString dayText(const QDate& date);

private:
    struct Row
    {
        bool valid = false;
        qint64 rowid = 0;
        QList<QVariant> values;
    };
    enum class Mode
    {
        None,
        Edit,
        Add
    };

    void ensureTable();
    void loadColumns();
    Row fetch(const QString& sqlTail, const QVariant& arg);
    int columnIndex(const QString& name) const;
    QVariant toStored(int column, const QVariant& value) const;
    QVariant fromStored(int column, const QVariant& raw) const;
    [[noreturn]] void fail(int number, const QString& description) const;

    Database& m_db;
    QString m_table = QStringLiteral("System");
    bool m_selected = false;
    QStringList m_columns;
    QList<FieldType> m_types;
    Row m_current;
    Mode m_mode = Mode::None;
    QMap<int, QVariant> m_pending;
    bool m_noMatch = false;
};
