#pragma once

#include "db/DataControl.h"
#include "db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

// Entry points every fuzz target defines: libFuzzer calls them, and so does ReplayMain.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzz {

// The Qt application object that settings and paths need; made once.
void startApplication();

// The input as 8-bit text, one character per byte, as the page file is read.
QString latin1(const uint8_t* data, size_t size);

// A temporary database with one site table, Site1, whose site record names "site" at
// http://127.0.0.1/, checked; made once, in LLVMFuzzerInitialize.
struct SiteFixture
{
    SiteFixture();
    // The site table's name; a function, so that other files may take it at start.
    static const QString& table();
    QTemporaryDir dir;
    Database db;
    std::unique_ptr<DataControl> data;
};

// Ends the process with the broken property and a short prefix of the input's text, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* property, const QString& text);

} // namespace Fuzz

#define FUZZ_CHECK(condition, text)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Fuzz::fail(#condition, (text));                                                        \
    } while (false)
