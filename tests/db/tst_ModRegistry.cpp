/*
 * Tests registry reads that are answered from a sandboxed settings file, and the database password
 * lookup that is built on them. Each test writes an INI text into the sandbox, or removes the
 * file, and then reads through ModRegistry::RegistryGetKeyValue or AppSettings. initTestCase
 * installs an error reporter that collects every message into m_reported, so values can require
 * that no read reported anything. databasePassword writes raw Latin-1 bytes, so a row can hold
 * input that is not UTF-8. It then checks either the value or the thrown EngineError's number and
 * words.
 */
#include "TestSupport.h"

#include "db/AppSettings.h"
#include "db/ModRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace TestSupport;

class tst_ModRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void values_data();
    void values();
    void unknownKeyPath();
    void installTypeAndPassword();
    void databasePassword_data();
    void databasePassword();

private:
    // Created once in initTestCase and shared by every test; each test overwrites or removes its
    // file.
    std::unique_ptr<SettingsSandbox> m_sandbox;
    // Holds messages as "title: text". It is never cleared, so one report stays for all later rows
    // of values.
    QStringList m_reported;
};

void tst_ModRegistry::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    // The lambda captures this, so the test object must live as long as ModRegistry may report
    // through it.
    ModRegistry::setErrorReporter(
        [this](const QString& text, const QString& title) { m_reported << title + ": " + text; });
}

void tst_ModRegistry::values_data()
{
    // INI keys percent-encode spaces the way QSettings writes them, so Installation%20Type is the
    // value name "Installation Type".
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("string") << "[General]\nInstallation%20Type=Admin\n"
                            << QVariant(QString("Admin"));
    QTest::newRow("quoted string") << "[General]\nInstallation%20Type=\"User\"\n"
                                   << QVariant(QString("User"));
    // The read stops at the escaped NUL and keeps only the text before it.
    QTest::newRow("cut at NUL") << "[General]\nInstallation%20Type=Admin\\0rest\n"
                                << QVariant(QString("Admin"));
    QTest::newRow("number")
        << "[General]\nInstallation%20Type=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        << QVariant(qint32(5));
    QTest::newRow("bytes") << "[General]\nInstallation%20Type=@ByteArray(ab)\n"
                           << QVariant(QByteArray("ab"));
    // QSettings parses an unquoted comma list as a string list, and that type comes back as an
    // invalid QVariant.
    QTest::newRow("list gives empty") << "[General]\nInstallation%20Type=a, b\n" << QVariant();
    QTest::newRow("missing value") << "[General]\nOther=1\n" << QVariant();
    // A null QString marks the row where values deletes the file instead of writing one.
    QTest::newRow("missing file") << QString() << QVariant();
}

void tst_ModRegistry::values()
{
    QFETCH(QString, ini);
    QFETCH(QVariant, expected);
    // isNull rather than isEmpty is what tells the missing-file row apart from the others.
    if (ini.isNull())
        QFile::remove(m_sandbox->settingsFile());
    else
        m_sandbox->writeIni(ini);
    // The value is looked up under HKEY_LOCAL_MACHINE by its backslash-separated key path and its
    // value name, which contains a space.
    const QVariant v = ModRegistry::RegistryGetKeyValue(ModRegistry::HKEY_LOCAL_MACHINE,
                                                        "software\\Tarvo\\Tarvo Cobalt Monitor",
                                                        "Installation Type");
    QCOMPARE(v, expected);
    QVERIFY(m_reported.isEmpty());
}

void tst_ModRegistry::unknownKeyPath()
{
    m_sandbox->writeIni("[General]\nInstallation%20Type=Admin\n");
    // The value exists in the file, yet a key path other than the program's own yields an invalid
    // QVariant.
    QVERIFY(!ModRegistry::RegistryGetKeyValue(ModRegistry::HKEY_LOCAL_MACHINE,
                                              "software\\Other\\Program", "Installation Type")
                 .isValid());
    QVERIFY(
        !ModRegistry::RegistryGetKeyValue(ModRegistry::HKEY_LOCAL_MACHINE, "hardware\\Tarvo", "x")
             .isValid());
}

void tst_ModRegistry::installTypeAndPassword()
{
    m_sandbox->writeIni("[General]\nInstallation%20Type=User\n");
    // With no Database Password setting, the password falls back to the built-in one, and the
    // connect string's uid stays fixed.
    QCOMPARE(AppSettings::installType(), QStringLiteral("User"));
    QCOMPARE(AppSettings::databasePassword(), QStringLiteral("qmPlurex"));
    QCOMPARE(AppSettings::connectString().uid, QStringLiteral("tarvo"));
    QCOMPARE(AppSettings::connectString().pwd, QStringLiteral("qmPlurex"));
    // This write replaces the whole file, so Installation Type disappears and the configured
    // password reaches connectString().pwd.
    m_sandbox->writeIni("[General]\nDatabase%20Password=s3cret\n");
    QCOMPARE(AppSettings::installType(), QString());
    QCOMPARE(AppSettings::connectString().pwd, QStringLiteral("s3cret"));
}

void tst_ModRegistry::databasePassword_data()
{
    // The settings file's text (null: no file), and the password or the failure's words.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("failure");
    // Shared prefix for the rows that set the password.
    const QString key = QStringLiteral("[General]\nDatabase%20Password=");
    QTest::newRow("no file") << QString() << "qmPlurex" << QString();
    QTest::newRow("missing") << "[General]\nInstallation%20Type=Admin\n"
                             << "qmPlurex" << QString();
    // Unlike a generic read, the password is the literal line text. Commas, semicolons,
    // backslashes and @ forms stay as written, outer blanks and the CR are trimmed, and only
    // surrounding quotes are removed, which keeps the blanks inside them.
    QTest::newRow("plain") << key + "s3cret\n"
                           << "s3cret" << QString();
    QTest::newRow("comma") << key + "ab,cd\n"
                           << "ab,cd" << QString();
    QTest::newRow("comma and blank") << key + "ab, cd\n"
                                     << "ab, cd" << QString();
    QTest::newRow("trailing comma") << key + "ab,\n"
                                    << "ab," << QString();
    QTest::newRow("semicolon") << key + "ab;cd\n"
                               << "ab;cd" << QString();
    QTest::newRow("backslash") << key + "ab\\cd\n"
                               << "ab\\cd" << QString();
    QTest::newRow("at sign") << key + "@ByteArray(ab)\n"
                             << "@ByteArray(ab)" << QString();
    QTest::newRow("blanks around") << key + "  ab cd \t\n"
                                   << "ab cd" << QString();
    QTest::newRow("CR LF line end") << key + "ab;cd\r\n"
                                    << "ab;cd" << QString();
    QTest::newRow("quoted as QSettings writes") << key + "\"ab,cd\"\n"
                                                << "ab,cd" << QString();
    QTest::newRow("quoted blanks") << key + "\" ab \"\n"
                                   << " ab " << QString();
    // When the key appears twice, the later line is used.
    QTest::newRow("last line wins") << key + "one\n" + "Database%20Password=two\n"
                                    << "two" << QString();
    QTest::newRow("other section") << "[Other]\nDatabase%20Password=x\n"
                                   << "qmPlurex" << QString();
    // A value that is empty after trimming or unquoting throws, with "is empty" in the
    // description.
    QTest::newRow("empty") << key + "\n" << QString() << "is empty";
    QTest::newRow("blanks only") << key + "   \n" << QString() << "is empty";
    QTest::newRow("empty quotes") << key + "\"\"\n" << QString() << "is empty";
    // toLatin1 turns QChar(0xff) into the single byte 0xFF, which alone is not valid UTF-8.
    QTest::newRow("not UTF-8") << key + "ab" + QChar(0xff) + "\n" << QString() << "cannot be read";
}

void tst_ModRegistry::databasePassword()
{
    QFETCH(QString, ini);
    QFETCH(QString, password);
    QFETCH(QString, failure);
    if (ini.isNull()) {
        QFile::remove(m_sandbox->settingsFile());
    } else {
        // Written byte for byte: a character U+00FF in the table is that byte.
        QDir().mkpath(QFileInfo(m_sandbox->settingsFile()).path());
        QFile f(m_sandbox->settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // toLatin1 maps each character up to U+00FF onto one byte of the same value.
        f.write(ini.toLatin1());
    }
    // A row with failure words must throw; a row without them must return the password.
    try {
        const QString read = AppSettings::databasePassword();
        // Reaching this line on a failure row means the expected throw did not happen.
        QVERIFY2(failure.isEmpty(), qPrintable("no failure, expected: " + failure));
        QCOMPARE(read, password);
        // connectString must carry the same password that databasePassword returned.
        QCOMPARE(AppSettings::connectString().pwd, password);
    } catch (const EngineError& e) {
        QVERIFY2(!failure.isEmpty(), qPrintable(e.description()));
        QCOMPARE(e.number(), EngineErrors::InvalidPassword);
        // The description must name the setting and the full settings-file path, followed by the
        // row's reason.
        QVERIFY2(e.description().startsWith("The setting \"Database Password\" in " +
                                            m_sandbox->settingsFile()),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(failure), qPrintable(e.description()));
    }
}

QTEST_GUILESS_MAIN(tst_ModRegistry)
#include "tst_ModRegistry.moc"
