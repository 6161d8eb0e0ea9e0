// The settings values: the database password and the installation type.
// Input: a first byte that chooses what the rest is. Even: the whole settings file. Odd: the
// text of a "Database Password" line, which must be read back as written.
#include "FuzzSupport.h"

#include "db/AppSettings.h"
#include "db/EngineError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// One temporary folder for the whole run, made on first call and kept until exit; it is both the
// XDG configuration root and the home of the settings file.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString settingsFile()
{
    return folder().path() + QStringLiteral("/Tarvo/Tarvo Cobalt Monitor.conf");
}

void writeSettings(const QByteArray& bytes)
{
    QFile f(settingsFile());
    // Truncate leaves no tail of a longer earlier input. A failed open or a short write ends the
    // run, since every later check would read a stale file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fuzz::fail("the settings file can be written", settingsFile());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Set before startApplication builds the Qt application object. The home folder named here is
    // never created.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder().path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder().path() + QStringLiteral("/home")));
    QDir().mkpath(folder().path() + QStringLiteral("/Tarvo"));
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The low bit of the first byte chooses the mode: 0x02 writes the rest as the whole file, and
    // 0x03 writes it as one password value.
    const bool oneLine = data[0] & 1;
    if (!oneLine) {
        writeSettings(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        try {
            const QString password = AppSettings::databasePassword();
            FUZZ_CHECK(!password.isEmpty(), password);
        } catch (const EngineError& e) {
            FUZZ_CHECK(e.number() == EngineErrors::InvalidPassword, e.description());
        }
        const QString type = AppSettings::installType();
        FUZZ_CHECK(!type.contains(QChar(0)), type);
        return 0;
    }

    // Each byte becomes one character, and line breaks are stripped so the value stays on its one
    // line; bytes above 0x7F reach the file as two UTF-8 bytes.
    QString written = Fuzz::latin1(data + 1, size - 1);
    written.remove(QLatin1Char('\n'));
    written.remove(QLatin1Char('\r'));
    // In Qt's INI format, %20 in a key stands for a space.
    writeSettings("[General]\nDatabase%20Password=" + written.toUtf8() + "\n");
    // The value must read back trimmed, e.g. "  ab " as "ab". One wrapped in quotes, at least two
    // characters long, is exempt from that and may even be refused.
    const QString expected = written.trimmed();
    const bool quoted = expected.size() >= 2 && expected.startsWith(QLatin1Char('"')) &&
                        expected.endsWith(QLatin1Char('"'));
    try {
        const QString password = AppSettings::databasePassword();
        FUZZ_CHECK(!password.isEmpty(), written);
        FUZZ_CHECK(quoted || password == expected, written);
        FUZZ_CHECK(AppSettings::connectString().pwd == password, written);
    } catch (const EngineError& e) {
        FUZZ_CHECK(expected.isEmpty() || quoted, written);
        FUZZ_CHECK(e.number() == EngineErrors::InvalidPassword, e.description());
    }
    return 0;
}
