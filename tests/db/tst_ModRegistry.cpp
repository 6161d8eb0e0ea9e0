#include "TestSupport.h"

#include "db/AppSettings.h"
#include "db/ModRegistry.h"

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

private:
    std::unique_ptr<SettingsSandbox> m_sandbox;
    QStringList m_reported;
};

void tst_ModRegistry::initTestCase()
{
    m_sandbox = std::make_unique<SettingsSandbox>();
    ModRegistry::setErrorReporter(
        [this](const QString& text, const QString& title) { m_reported << title + ": " + text; });
}

void tst_ModRegistry::values_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("string") << "[General]\nInstallation%20Type=Admin\n"
                            << QVariant(QString("Admin"));
    QTest::newRow("quoted string") << "[General]\nInstallation%20Type=\"User\"\n"
                                   << QVariant(QString("User"));
    QTest::newRow("cut at NUL") << "[General]\nInstallation%20Type=Admin\\0rest\n"
                                << QVariant(QString("Admin"));
    QTest::newRow("number")
        << "[General]\nInstallation%20Type=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        << QVariant(qint32(5));
    QTest::newRow("bytes") << "[General]\nInstallation%20Type=@ByteArray(ab)\n"
                           << QVariant(QByteArray("ab"));
    QTest::newRow("list gives empty") << "[General]\nInstallation%20Type=a, b\n" << QVariant();
    QTest::newRow("missing value") << "[General]\nOther=1\n" << QVariant();
    QTest::newRow("missing file") << QString() << QVariant();
}

void tst_ModRegistry::values()
{
    QFETCH(QString, ini);
    QFETCH(QVariant, expected);
    if (ini.isNull())
        QFile::remove(m_sandbox->settingsFile());
    else
        m_sandbox->writeIni(ini);
    const QVariant v = ModRegistry::RegistryGetKeyValue(ModRegistry::HKEY_LOCAL_MACHINE,
                                                        "software\\Tarvo\\Tarvo Cobalt Monitor",
                                                        "Installation Type");
    QCOMPARE(v, expected);
    QVERIFY(m_reported.isEmpty());
}

void tst_ModRegistry::unknownKeyPath()
{
    m_sandbox->writeIni("[General]\nInstallation%20Type=Admin\n");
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
    QCOMPARE(AppSettings::installType(), QStringLiteral("User"));
    QCOMPARE(AppSettings::databasePassword(), QStringLiteral("qmPlurex"));
    QCOMPARE(AppSettings::connectString(), QStringLiteral("uid=tarvo;pwd=qmPlurex;"));
    m_sandbox->writeIni("[General]\nDatabase%20Password=s3cret\n");
    QCOMPARE(AppSettings::installType(), QString());
    QCOMPARE(AppSettings::connectString(), QStringLiteral("uid=tarvo;pwd=s3cret;"));
}

QTEST_GUILESS_MAIN(tst_ModRegistry)
#include "tst_ModRegistry.moc"
