/*
 * Builds an EngineError from an error list; the message is the first entry's description, or
 * "engine error" when the list is empty.
 */
#include "db/EngineError.h"

EngineError::EngineError(QList<EngineErrorEntry> errors)
    : Failure(errors.isEmpty() ? QStringLiteral("engine error") : errors.first().description),
      m_errors(std::move(errors))
{
}

EngineError::EngineError(int number, const QString& description)
    : EngineError(QList<EngineErrorEntry>{{number, description}})
{
}
