#pragma once

#include "base/Failure.h"

#include <QList>
#include <QString>

// One entry of the engine's error list: a number and a description.
struct EngineErrorEntry
{
    int number = 0;
    QString description;
};

// Error numbers the binding raises itself; the engine's own errors carry SQLite's result codes.
namespace EngineErrors {
constexpr int NoCurrentRecord = 3021;
constexpr int InvalidName = 3125;
constexpr int SyntaxInCriteria = 3075;
constexpr int TypeConversion = 3421;
constexpr int ItemNotFound = 3265;
constexpr int TableNotFound = 3078;
constexpr int NotOpen = 3420;
constexpr int FileStep = 3044;
constexpr int InvalidPassword = 3031;
} // namespace EngineErrors

// Every failure of the database engine or its binding is thrown as this. It carries the whole
// error list of the failed operation; number() and description() are its first entry.
class EngineError : public Failure
{
public:
    explicit EngineError(QList<EngineErrorEntry> errors);
    EngineError(int number, const QString& description);

    int number() const { return m_errors.value(0).number; }
    const QList<EngineErrorEntry>& errors() const { return m_errors; }

private:
    QList<EngineErrorEntry> m_errors;
};
