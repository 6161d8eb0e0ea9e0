#pragma once

#include <QString>
#include <stdexcept>

// A failure that carries the description the user is shown, for example in a site's row as
// "Error: " and the description.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    QString description() const { return m_description; }

private:
    QString m_description;
};
