#pragma once

#include "db/DataControl.h"
#include "db/Database.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace TestSupport {

// Points the system-scope settings at a private folder. Call before anything reads settings.
class SettingsSandbox
{
public:
    SettingsSandbox();
    QString folder() const { return m_dir.path(); }
    QString settingsFile() const;
    // Writes raw INI text into the system-scope settings file.
    void writeIni(const QString& text) const;
    void setInstallType(const QString& type) const;
    // The routing table the program reads when NetworkManager does not answer: a default
    // route over that interface ("eth0" a LAN, "ppp0" a modem), or none for "".
    void setDefaultRoute(const QString& interface) const;

private:
    QTemporaryDir m_dir;
};

// A new site database in a temporary folder, opened.
class TempDb
{
public:
    TempDb();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Database& db() { return m_db; }
    DataControl& data() { return *m_data; }
    // Adds a site table with its site record, as adding a site does.
    void addSite(int number, const QString& name, const QString& url, bool checked,
                 bool withLogin = false, const QString& indiv = QString());
    void addDay(int number, const QDate& day, double bytes);
    // Sets one field of the System record.
    void setSystem(const QString& field, const QString& value);
    void reopen();

private:
    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
    std::unique_ptr<DataControl> m_data;
};

QString testPassword();

// A window's control found by its object name; the test program ends at once without it.
template <typename T> T* control(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()),
               T::staticMetaObject.className(), name);
    return found;
}

// True when a tool that ./test.sh installs must be there (env CI set): a test then fails
// without it instead of skipping, so a broken install step cannot pass as green.
bool toolsRequired();

// The X server's own pointer, as a user's (xdotool): moved to AT on the screen, BUTTON clicked.
bool pointerClick(const QPoint& at, int button = 1);
// The same at LOCAL in WIDGET (its centre by default).
bool pointerClick(const QWidget* widget, QPoint local = QPoint(-1, -1), int button = 1);

} // namespace TestSupport

// Skips the test when a tool is missing, or fails it when tools are required.
#define TARVO_REQUIRE_TOOL(available, name)                                                        \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (TestSupport::toolsRequired())                                                      \
                QFAIL(name " is not installed, and CI is set");                                    \
            QSKIP(name " is not installed");                                                       \
        }                                                                                          \
    } while (false)

namespace TestSupport {

} // namespace TestSupport
