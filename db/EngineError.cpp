#include "db/EngineError.h"

namespace {
std::string firstText(const QList<EngineErrorEntry>& errors)
{
    return errors.isEmpty() ? std::string("engine error")
                            : errors.first().description.toStdString();
}
} // namespace

EngineError::EngineError(QList<EngineErrorEntry> errors)
    : std::runtime_error(firstText(errors)), m_errors(std::move(errors))
{
}

EngineError::EngineError(int number, const QString& description)
    : EngineError(QList<EngineErrorEntry>{{number, description}})
{
}
