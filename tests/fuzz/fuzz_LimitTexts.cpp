// The monthly limits: the [Limits] group of the settings file, the limit texts, and the alert
// texts that quote a site name.
// Input: a first byte that chooses what the rest is. Even: the settings file's text, whose
// limits must read back as one entry a line. Odd: a site name (UTF-8), which every alert
// text must quote exactly as it is.
#include "FuzzSupport.h"

#include "history/TransferLimits.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cmath>

namespace {
QSettings& memory()
{
    static QTemporaryDir dir;
    static QSettings settings(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
    return settings;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TransferLimits limits(memory());
    if (!(data[0] & 1)) {
        const QList<std::pair<QString, QString>> entries = TransferLimits::readGroup(text);
        FUZZ_CHECK(entries.size() <= text.count(QLatin1Char('\n')) + 1, text);
        for (const auto& [name, value] : entries) {
            FUZZ_CHECK(!name.isEmpty() && !value.contains(QLatin1Char('\n')), text);
            if (const std::optional<double> bytes = TransferLimits::parseLimit(value))
                FUZZ_CHECK(*bytes > 0 && std::isfinite(*bytes), value);
        }
        limits.setLimits(entries);
        limits.takeUnreadableReports({});
        return 0;
    }

    limits.setLimits({{text, QStringLiteral("1 KB")}});
    const QDate day(2001, 5, 21);
    const QList<TransferLimits::Alert> due = limits.due({{text, 2048}, {text, 900}}, day);
    FUZZ_CHECK(due.size() == 2, text);
    const QString expected =
        QLatin1Char('"') + text +
        QStringLiteral("\" has transferred 2.00 KB in May 2001: 200 % of 1.00 KB.");
    FUZZ_CHECK(due.at(0).text == expected, text);
    FUZZ_CHECK(TransferLimits::combined(due).text.startsWith(expected + QLatin1Char('\n')), text);
    limits.setLimits({{text, text}});
    for (const QString& report : limits.takeUnreadableReports({}))
        FUZZ_CHECK(report.startsWith(QStringLiteral("The monthly transfer limit of \"")), report);
    return 0;
}
