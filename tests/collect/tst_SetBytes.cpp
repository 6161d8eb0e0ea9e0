/*
 * Checks SetBytes, which turns a byte count held in a QVariant into display text, and
 * readByteText, which reads a count from text. Counts below 1024 are cut toward zero and shown as
 * whole Bytes. Larger ones are shown with two decimals in KB, MB, GB or TB, using the system
 * decimal mark and no grouping, with the unit chosen from the unrounded value. Text is read as the
 * appliance writes it, and text that cannot be read shows 0 Bytes.
 */
#include "collect/SetBytes.h"

#include <QLocale>
#include <QTest>

class tst_SetBytes : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void texts_data();
    void texts();
    void emptyValue();
};

namespace {
// Expected texts are written with "."; the program writes the system's decimal mark.
QString local(QString text)
{
    // Every '.' is replaced, so under a comma locale 14.53 MB is expected as 14,53 MB; the
    // expected texts hold no other points.
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}
} // namespace

// 15234876 / 1048576 is about 14.529, which rounds to 14.53 MB. 1048575 is just under 1024 KB, so
// it stays in KB and only its rounding reaches 1024.00.
void tst_SetBytes::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0 Bytes";
    QTest::newRow("512") << 512.0 << "512 Bytes";
    QTest::newRow("999.9 cut") << 999.9 << "999 Bytes";
    QTest::newRow("1023") << 1023.0 << "1023 Bytes";
    QTest::newRow("1024") << 1024.0 << "1.00 KB";
    QTest::newRow("1536") << 1536.0 << "1.50 KB";
    QTest::newRow("1048575 rounds up, still KB") << 1048575.0 << "1024.00 KB";
    QTest::newRow("1 MB") << 1048576.0 << "1.00 MB";
    QTest::newRow("15234876") << 15234876.0 << "14.53 MB";
    QTest::newRow("1 GB") << 1073741824.0 << "1.00 GB";
    QTest::newRow("just below 1 TB") << 1099511627775.0 << "1024.00 GB";
    QTest::newRow("1 TB") << 1099511627776.0 << "1.00 TB";
    QTest::newRow("5000 TB, no grouping") << 5000.0 * 1099511627776.0 << "5000.00 TB";
    QTest::newRow("negative cut toward zero") << -5.7 << "-5 Bytes";
}

void tst_SetBytes::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SetBytes(QVariant(value)), local(text));
}

void tst_SetBytes::texts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "15234876"
                            << "14.53 MB";
    QTest::newRow("digits with blanks") << " 2048 "
                                        << "2.00 KB";
    QTest::newRow("no number") << "abc"
                               << "0 Bytes";
    QTest::newRow("empty text") << ""
                                << "0 Bytes";
    QTest::newRow("unit attached") << "12 KB"
                                   << "0 Bytes";
    // Texts are read as the appliance writes them, whatever the desktop's language.
    QTest::newRow("grouped by commas") << "15,234,876"
                                       << "14.53 MB";
    QTest::newRow("one comma") << "1,536"
                               << "1.50 KB";
    // The point is read as a decimal point, so 1.536 is a little over one byte and is shown as 1
    // Bytes.
    QTest::newRow("point is the decimal point") << "1.536"
                                                << "1 Bytes";
    QTest::newRow("fraction") << "1536.5"
                              << "1.50 KB";
    QTest::newRow("grouped by points") << "15.234.876"
                                       << "0 Bytes";
    QTest::newRow("negative") << "-5"
                              << "0 Bytes";
    QTest::newRow("exponent") << "1e3"
                              << "0 Bytes";
    // 2^53 bytes is 2^13 TB, exactly 8192.00. One more cannot be held exactly in a double and is
    // refused, showing 0 Bytes.
    QTest::newRow("2^53") << "9007199254740992"
                          << "8192.00 TB";
    QTest::newRow("above 2^53") << "9007199254740993"
                                << "0 Bytes";
    QTest::newRow("2^53 and a fraction") << "9,007,199,254,740,992.5"
                                         << "0 Bytes";
    QTest::newRow("2^53 after leading zeros") << "0009007199254740992.000"
                                              << "8192.00 TB";
}

void tst_SetBytes::texts()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QCOMPARE(SetBytes(QVariant(input)), local(text));
    // The number readByteText returns is passed back through SetBytes to show both paths agree.
    // Rows expecting 0 Bytes are skipped, since their read fails and ok is not checked.
    bool ok = false;
    const double v = readByteText(input, &ok);
    if (local(text) != QLatin1String("0 Bytes"))
        QCOMPARE(SetBytes(QVariant(v)), local(text));
}

void tst_SetBytes::emptyValue()
{
    QCOMPARE(SetBytes(QVariant()), QString());
}

QTEST_GUILESS_MAIN(tst_SetBytes)
#include "tst_SetBytes.moc"
