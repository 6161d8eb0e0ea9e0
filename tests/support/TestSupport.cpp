/*
 * Sets up the sandbox each test runs in. SettingsSandbox moves settings, the system bus and the
 * routing table into a temporary folder, and TempDb creates a site database and keeps one
 * DataControl over it. Other helpers decide whether a missing tool fails or skips a test, and
 * click through xdotool.
 */
#include "TestSupport.h"

#include "NetworkManagerMock.h"

#include "db/AppSettings.h"
#include "db/SiteDatabase.h"
#include "net/modDUN.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace TestSupport {

QString testPassword()
{
    return QString::fromLatin1(AppSettings::DefaultDatabasePassword);
}

SettingsSandbox::SettingsSandbox()
{
    // System-scope settings are then read from this folder, as settingsFile() shows, and
    // user-scope ones from its home subfolder, apart from the system file.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/home")));
    // The machine's own network never decides a test: no NetworkManager unless a test runs
    // its mock, and a routing table of the test's own, on a LAN unless the test says otherwise.
    if (!NetworkManagerMock::busPrepared())
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(m_dir.filePath(QStringLiteral("no-system-bus"))));
    modDUN::setRouteFile(m_dir.filePath(QStringLiteral("route")));
    setDefaultRoute(QStringLiteral("eth0"));
}

void SettingsSandbox::setDefaultRoute(const QString& interface) const
{
    // Truncate replaces the whole table on each call.
    QFile f(m_dir.filePath(QStringLiteral("route")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\t"
                       "Window\tIRTT\n";
    if (!interface.isEmpty())
        table +=
            interface.toLatin1() + "\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    // The loopback line is written in every case; with "" it is the only route.
    table += "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
    f.write(table);
}

QString SettingsSandbox::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/Tarvo/Tarvo Cobalt Monitor.conf");
}

void SettingsSandbox::writeIni(const QString& text) const
{
    // QFile does not create folders, so the Tarvo folder is made first.
    QDir().mkpath(m_dir.path() + QStringLiteral("/Tarvo"));
    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

void SettingsSandbox::setInstallType(const QString& type) const
{
    // A null type writes an empty file. In the key, %20 is the space that QSettings escapes, and
    // arg() fills only %1, the lowest placeholder.
    writeIni(type.isNull() ? QString()
                           : QStringLiteral("[General]\nInstallation%20Type=%1\n").arg(type));
}

TempDb::TempDb()
{
    m_path = m_dir.filePath(QStringLiteral("Tarvo.mdb"));
    SiteDatabase::createNewDatabase(m_path, testPassword());
    reopen();
}

void TempDb::reopen()
{
    // The old DataControl, built on m_db, is destroyed before the database is opened again.
    m_data.reset();
    m_db.open(m_path, ConnectString{QStringLiteral("tarvo"), testPassword()});
    m_data = std::make_unique<DataControl>(m_db);
    m_data->selectTable(QStringLiteral("System"));
}

void TempDb::addSite(int number, const QString& name, const QString& url, bool checked,
                     bool withLogin, const QString& indiv)
{
    const QString table = SiteDatabase::siteTableName(number);
    m_db.createTable(table, SiteDatabase::siteTableFields(withLogin));
    m_data->selectTable(table);
    m_data->addNew();
    m_data->setField(QStringLiteral("SiteName"), name);
    m_data->setField(QStringLiteral("URL"), url);
    m_data->setField(QStringLiteral("Checked"), checked);
    // A null indiv is stored as an empty, non-null string.
    m_data->setField(QStringLiteral("Indiv"), indiv.isNull() ? QString(QLatin1String("")) : indiv);
    if (withLogin) {
        // E.g. site 3 gets login3 and pass3.
        m_data->setField(QStringLiteral("Login"), QStringLiteral("login%1").arg(number));
        m_data->setField(QStringLiteral("Pass"), QStringLiteral("pass%1").arg(number));
    }
    m_data->update();
}

void TempDb::addDay(int number, const QDate& day, double bytes)
{
    m_data->selectTable(SiteDatabase::siteTableName(number));
    // The first day of a site fills the record addSite made, whose Date is still empty; each later
    // day adds a new record.
    if (!m_data->field(QStringLiteral("Date")).isValid()) {
        m_data->edit();
    } else {
        m_data->addNew();
    }
    m_data->setField(QStringLiteral("Date"), day);
    m_data->setField(QStringLiteral("Bytes"), bytes);
    m_data->update();
}

void TempDb::setSystem(const QString& field, const QString& value)
{
    m_data->selectTable(QStringLiteral("System"));
    m_data->edit();
    m_data->setField(field, value);
    m_data->update();
}

bool toolsRequired()
{
    // Being set counts, even with an empty value.
    return qEnvironmentVariableIsSet("CI");
}

bool pointerClick(const QPoint& at, int button)
{
    // --sync waits until the pointer has arrived before clicking; true only when xdotool exits
    // with 0.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                              QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QString::number(button)}) == 0;
}

bool pointerClick(const QWidget* widget, QPoint local, int button)
{
    // A negative x selects the default, the widget's centre.
    if (local.x() < 0)
        local = widget->rect().center();
    return pointerClick(widget->mapToGlobal(local), button);
}

} // namespace TestSupport
