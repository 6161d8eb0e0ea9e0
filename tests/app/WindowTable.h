#pragma once

#include "TestSupport.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

// Every window of the program, each opened with sample contents, for the tests that walk all
// of them (layout under each font setting, names for screen readers). One more window is one
// more row here.
namespace WindowTable {

// What the windows need: settings, a database with a few sites and their figures.
class Fixture
{
public:
    Fixture();
    ~Fixture();
    TestSupport::TempDb& db() { return *m_db; }
    const TestSupport::SettingsSandbox& settings() const { return m_settings; }

private:
    TestSupport::SettingsSandbox m_settings;
    std::unique_ptr<TestSupport::TempDb> m_db;
};

struct Row
{
    const char* name;
    // Builds the window, not yet shown; empty when it could not be loaded.
    std::function<std::unique_ptr<QWidget>(Fixture&)> open;
};

QList<Row> rows();
// The row of that name; the test program ends at once without it.
Row row(const QByteArray& name);

} // namespace WindowTable
