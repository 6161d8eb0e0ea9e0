/*
 * Checks StatsPage, which reads the appliance's statistics page line by line and takes the line
 * after the Period Covered marker and the line after the Bytes Transferred marker. The period
 * becomes a month/day/year text with month and day free of leading zeros, or yesterday by Clock
 * when it mentions no activity. The byte text runs from the line's first '>' to the next '<', and
 * reading ends there. A malformed line throws StatsPageError with a description, and byteValue
 * turns byte text into a number or throws Type mismatch.
 */
#include "base/Clock.h"
#include "collect/PageFile.h"
#include "collect/StatsPage.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A page as the appliance writes it, with LF line ends.
QString page(const QString& period, const QString& bytes)
{
    // Each marker and each value cell sits on its own line, which matters because parse takes the
    // value from the line after its marker.
    return QStringLiteral("<html><body>\n<table>\n<tr>\n<td>Period Covered</td>\n%1\n</tr>\n<tr>\n"
                          "<td>Bytes Transferred</td>\n%2\n</tr>\n</table>\n</body></html>\n")
        .arg(period, bytes);
}
} // namespace

class tst_StatsPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void readsThePageFile();
    void byteValue_data();
    void byteValue();

private:
    void addFailure(const char* name, const QByteArray& file, const QString& error);
};

// init runs before every test function and cleanup after it, so the pinned time of 2:20 AM never
// leaks into another test.
void tst_StatsPage::init()
{
    // Yesterday is the last day of the month before.
    Clock::setNow(QDateTime(QDate(2001, 5, 1), QTime(2, 20)));
}

void tst_StatsPage::cleanup()
{
    Clock::reset();
}

// Failure rows leave both expected texts empty and carry the exact description parse must throw.
void tst_StatsPage::addFailure(const char* name, const QByteArray& file, const QString& error)
{
    QTest::newRow(name) << file << QString() << QString() << error;
}

void tst_StatsPage::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("byteText");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<QString>("error");

    const auto ok = [](const char* name, const QByteArray& file, const char* bytes,
                       const char* day) {
        QTest::newRow(name) << file << QString::fromLatin1(bytes) << QString::fromLatin1(day)
                            << QString();
    };
    // Rows written as raw byte literals bypass PageFile::encode so that bare CR and CR LF line
    // ends reach parse unchanged.
    const auto lf = [](const QString& text) { return PageFile::encode(text); };

    ok("normal page", lf(page("<td>2001/07/05 00:00 - 2001/07/05 23:59</td>", "<td>15234876</td>")),
       "15234876", "7/5/2001");
    ok("no activity is yesterday",
       lf(page("<td>There was no activity in this period</td>", "<td>0</td>")), "0", "4/30/2001");
    // A no-activity mention anywhere in the period line overrides a date in the same line.
    ok("no activity wins over a date",
       lf(page("<td>2001/07/05 00:00 no activity</td>", "<td>7</td>")), "7", "4/30/2001");
    ok("month 10 day 20 keep their zeros", lf(page("<td>2001/10/20 00:00</td>", "<td>1</td>")), "1",
       "10/20/2001");
    ok("leading zeros dropped", lf(page("<td>2001/01/09 00:00</td>", "<td>1</td>")), "1",
       "1/9/2001");
    ok("month 11 day 03", lf(page("<td>1999/11/03 00:00</td>", "<td>1</td>")), "1", "11/3/1999");
    ok("one-digit month and day", lf(page("<td>2001/7/5 00:00</td>", "<td>1</td>")), "1",
       "7/5/2001");
    ok("year below 1000", lf(page("<td>0999/07/05 00:00</td>", "<td>1</td>")), "1", "7/5/0999");
    // Without a '>' the whole line is the value. The byte text is not cleaned, so trailing spaces
    // and commas, as in "1,234 ", stay in it.
    ok("line without '>' is read whole", lf(page("2001/07/05 00:00", "123<br")), "123", "7/5/2001");
    ok("only the first '>' counts", lf(page("<td class=x>2001/07/05 00:00</td>", "<td>9</td>")),
       "9", "7/5/2001");
    ok("bytes end at the first '<'", lf(page("<td>2001/07/05 00:00</td>", "<td>1,234 <b>x</b>")),
       "1,234 ", "7/5/2001");
    ok("markers anywhere in their line",
       lf("x Period Covered y\n>2001/07/05 00:00\nz Bytes Transferred\n>55<\n"), "55", "7/5/2001");
    // A bare CR ends a line just as LF does.
    ok("lines end at a bare CR",
       "<td>Period Covered</td>\r<td>2001/07/05 00:00</td>\r"
       "<td>Bytes Transferred</td>\r<td>66</td>\r",
       "66", "7/5/2001");
    ok("last line without line end",
       "<td>Period Covered</td>\r\n<td>2001/07/05 00:00</td>\r\n"
       "<td>Bytes Transferred</td>\r\n<td>77</td>",
       "77", "7/5/2001");
    ok("reading stops at the byte count",
       lf(page("<td>2001/07/05 00:00</td>", "<td>5</td>") +
          "<td>Bytes Transferred</td>\nbroken line\n"),
       "5", "7/5/2001");
    // Reading stops at the byte count, so a period placed after it is never seen and dayText stays
    // empty, with no error.
    ok("period after the byte count is not read",
       lf("<td>Bytes Transferred</td>\n<td>5</td>\n<td>Period Covered</td>\n<td>2001/07/05 "
          "00:00</td>\n"),
       "5", "");
    ok("no byte count", lf("<td>Period Covered</td>\n<td>2001/07/05 00:00</td>\n"), "", "7/5/2001");
    ok("byte marker on the last line", lf("<td>Bytes Transferred</td>"), "", "");
    ok("markers are case-sensitive", lf(page("<td>2001/07/05 00:00</td>", "<td>5</td>").toLower()),
       "", "");
    ok("empty byte cell", lf(page("<td>2001/07/05 00:00</td>", "<td></td>")), "", "7/5/2001");
    ok("nested tag in the byte cell", lf(page("<td>2001/07/05 00:00</td>", "<td><b>5</b></td>")),
       "", "7/5/2001");
    // The date is not checked here; the database refuses it when the day is looked up.
    ok("impossible date", lf(page("<td>2001/13/45 00:00</td>", "<td>5</td>")), "5", "13/45/2001");
    ok("byte count without a period", lf("<td>Bytes Transferred</td>\n<td>5</td>\n"), "5", "");
    // 65536 CRs make only empty lines with no markers, so both texts are empty and nothing is
    // thrown.
    ok("only CRs", QByteArray(1 << 16, '\r'), "", "");
    // sizeof minus one drops only the literal's terminating NUL, so the embedded NULs stay in the
    // array. A NUL inside the byte cell is kept in byteText.
    static const char withNul[] =
        "\0<td>Period Covered</td>\r\n<td>2001/07/05 00:00</td>\r\n\0\0\r\n"
        "<td>Bytes Transferred</td>\r\n<td>1\0"
        "5</td>\r\n";
    QTest::newRow("NUL bytes") << QByteArray(withNul, sizeof(withNul) - 1)
                               << QString(QStringLiteral("1") + QChar(0) + "5")
                               << QStringLiteral("7/5/2001") << QString();

    // The date is the text from the first '>' to the first space, and a line without that space
    // fails before any split. The date must then split on '/' into exactly three non-empty parts;
    // a five-digit year or three-digit month is refused.
    addFailure("no space after the date", lf(page("<td>2001/07/05</td>", "<td>5</td>")),
               "The period line has no space after its date");
    addFailure("no '>' and no space", lf(page("2001/07/05", "<td>5</td>")),
               "The period line has no space after its date");
    addFailure("fewer than three parts", lf(page("<td>2001-07-05 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"2001-07-05\"");
    addFailure("five-digit year", lf(page("<td>02001/7/5 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"02001/7/5\"");
    addFailure("three-digit month", lf(page("<td>2001/007/5 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"2001/007/5\"");
    addFailure("four parts", lf(page("<td>2001/7/5/1 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"2001/7/5/1\"");
    addFailure("empty part", lf(page("<td>2001//5 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"2001//5\"");
    addFailure("date and line break", lf(page("<td>2001/7/5\n 00:00</td>", "<td>5</td>")),
               "The period line has no space after its date");
    addFailure("NUL in the date",
               lf(page(QStringLiteral("<td>2001/7/5") + QChar(0) + " 00:00</td>", "<td>5</td>")),
               QStringLiteral("The period date is not year/month/day: \"2001/7/5") + QChar(0) +
                   "\"");
    // A megabyte of date is quoted by its first characters only, and a megabyte of slashes
    // is not split.
    addFailure("long date",
               lf(page("<td>2001/07/05" + QString(1 << 20, QLatin1Char('7')) + " 00:00</td>",
                       "<td>5</td>")),
               "The period date is not year/month/day: \"2001/07/05" + QString(30, '7') +
                   QChar(0x2026) + "\"");
    // Both long rows cap the quote at 40 characters before U+2026: 10 characters of date plus 30
    // sevens, or 40 slashes.
    addFailure("slashes",
               lf(page("<td>" + QString(1 << 20, QLatin1Char('/')) + " 00:00</td>", "<td>5</td>")),
               "The period date is not year/month/day: \"" + QString(40, '/') + QChar(0x2026) +
                   "\"");
    // Unlike a missing '>', a missing '<' after the byte count is an error.
    addFailure("no '<' after the bytes", lf(page("<td>2001/07/05 00:00</td>", "<td>5")),
               "The byte count line has no '<' after its '>'");
    addFailure("lines already ending in CR LF",
               lf(page("<td>2001/07/05 00:00</td>", "<td>5</td>").replace("\n", "\r\n")),
               "The period line has no space after its date");
    // The next line is taken for the period and fails.
    addFailure("period on its marker's line",
               lf("<td>Period Covered</td><td>2001/07/05 00:00</td>\n<td>Bytes "
                  "Transferred</td>\n<td>5</td>\n"),
               "The period date is not year/month/day: \"Bytes\"");
}

// A throw on a success row fails when its description is compared with the empty error, and a
// success on a failure row fails QVERIFY2. hasBytes must agree with whether byteText is empty.
void tst_StatsPage::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, byteText);
    QFETCH(QString, dayText);
    QFETCH(QString, error);
    try {
        const StatsPage::Result r = StatsPage::parse(file);
        QVERIFY2(error.isEmpty(), qPrintable("no failure, expected: " + error));
        QCOMPARE(r.byteText, byteText);
        QCOMPARE(r.dayText, dayText);
        QCOMPARE(r.hasBytes(), !byteText.isEmpty());
    } catch (const StatsPageError& e) {
        QCOMPARE(e.description(), error);
    }
}

// PageFile is given the directory with a trailing slash. Once the file is removed, read throws
// PageFileError rather than StatsPageError, so a missing file is reported apart from a malformed
// page.
void tst_StatsPage::readsThePageFile()
{
    QTemporaryDir dir;
    PageFile file(dir.path() + QLatin1Char('/'));
    file.write(page("<td>2001/07/05 00:00 - 2001/07/05 23:59</td>", "<td>15234876</td>"));
    const StatsPage::Result r = StatsPage::read(file);
    QCOMPARE(r.byteText, QStringLiteral("15234876"));
    QCOMPARE(r.dayText, QStringLiteral("7/5/2001"));
    file.remove();
    QVERIFY_THROWS_EXCEPTION(PageFileError, StatsPage::read(file));
}

// Accepted text is plain digits, optionally with spaces around them, commas between groups of
// exactly three digits, and one point followed by digits, up to 2^53. Signs, exponents,
// hexadecimal, comma decimals, point grouping, units, NUL, empty text, inf and nan are refused, as
// is any value above 2^53, however long.
void tst_StatsPage::byteValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits") << "15234876" << 15234876.0 << true;
    QTest::newRow("zero") << "0" << 0.0 << true;
    QTest::newRow("spaces around") << " 42 " << 42.0 << true;
    QTest::newRow("grouping") << "1,234,567" << 1234567.0 << true;
    QTest::newRow("one group") << "1,536" << 1536.0 << true;
    QTest::newRow("decimal point") << "1234.5" << 1234.5 << true;
    QTest::newRow("grouping and decimal point") << "1,234.5" << 1234.5 << true;
    QTest::newRow("2^53") << "9007199254740992" << 9007199254740992.0 << true;
    QTest::newRow("above 2^53") << "9007199254740993" << 0.0 << false;
    QTest::newRow("far above 2^53") << "99999999999999999999" << 0.0 << false;
    QTest::newRow("german grouping") << "1.234.567" << 0.0 << false;
    QTest::newRow("german decimal comma") << "1234,5" << 0.0 << false;
    QTest::newRow("group of two") << "1,23" << 0.0 << false;
    QTest::newRow("leading comma") << ",123" << 0.0 << false;
    QTest::newRow("point without fraction") << "5." << 0.0 << false;
    QTest::newRow("minus") << "-5" << 0.0 << false;
    QTest::newRow("plus") << "+5" << 0.0 << false;
    QTest::newRow("exponent") << "1e308" << 0.0 << false;
    QTest::newRow("capital exponent") << "1E308" << 0.0 << false;
    QTest::newRow("negative exponent") << "1e-300" << 0.0 << false;
    QTest::newRow("hexadecimal") << "0x10" << 0.0 << false;
    QTest::newRow("NUL") << QStringLiteral("1") + QChar(0) + "5" << 0.0 << false;
    QTest::newRow("unit") << "12 MB" << 0.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("words") << "n/a" << 0.0 << false;
    QTest::newRow("infinity") << "inf" << 0.0 << false;
    QTest::newRow("not a number") << "nan" << 0.0 << false;
    QTest::newRow("megabyte of digits") << QString(1 << 20, QLatin1Char('9')) << 0.0 << false;
}

// A valid row must return its value without throwing. An invalid row must throw Type mismatch, and
// one that returns instead fails at QVERIFY(valid).
void tst_StatsPage::byteValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, valid);
    try {
        QCOMPARE(StatsPage::byteValue(text), value);
        QVERIFY(valid);
    } catch (const StatsPageError& e) {
        QVERIFY2(!valid, qPrintable(text));
        QCOMPARE(e.description(), QStringLiteral("Type mismatch"));
    }
}

QTEST_GUILESS_MAIN(tst_StatsPage)
#include "tst_StatsPage.moc"
