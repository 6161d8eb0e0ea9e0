#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Entry points every fuzz target defines: libFuzzer calls them, and so does ReplayMain.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzz {

// The Qt application object that settings and paths need; made once.
void startApplication();

// The input as 8-bit text, one character per byte, as the page file is read.
QString latin1(const uint8_t* data, size_t size);

// Ends the process with the broken property and a short prefix of the input's text, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* property, const QString& text);

} // namespace Fuzz

#define FUZZ_CHECK(condition, text)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            Fuzz::fail(#condition, (text));                                                        \
    } while (false)
