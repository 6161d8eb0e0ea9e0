// The page reader on any page file: the period's day, the byte text, its value and its text.
#include "FuzzSupport.h"

#include "collect/SetBytes.h"
#include "collect/StatsPage.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression dayText(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,2}/[0-9]{0,2}/[0-9]{4}")));
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const StatsPage::Result page = StatsPage::parse(file);
        if (!page.dayText.isEmpty())
            FUZZ_CHECK(dayText.match(page.dayText).hasMatch(), page.dayText);
        if (!page.hasBytes())
            return 0;
        const QString shown = SetBytes(page.byteText);
        try {
            const double bytes = StatsPage::byteValue(page.byteText);
            FUZZ_CHECK(bytes >= 0 && bytes <= LargestByteCount, page.byteText);
            FUZZ_CHECK(SetBytes(bytes) == shown, page.byteText);
        } catch (const StatsPageError& e) {
            FUZZ_CHECK(e.description() == QLatin1String("Type mismatch"), e.description());
            FUZZ_CHECK(shown == QLatin1String("0 Bytes"), page.byteText);
        }
    } catch (const StatsPageError& e) {
        // What a row shows of a refused page is short, however long the page's lines are.
        FUZZ_CHECK(e.description().size() <= 100, e.description());
    }
    return 0;
}
