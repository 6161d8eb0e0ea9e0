#pragma once

#include "net/PageSource.h"
#include <QList>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class DataControl;
class PageFetchPool;
class PageFile;

// The check run: every checked site's statistics page fetched, written to the page file, read,
// and its day stored, one site at a time in list order. It paints nothing; the signals tell
// what happens, rows counted from 1 as in the site list.
class CheckRun : public QObject
{
    Q_OBJECT

public:
    // What a site without a login of its own fails with in a per-site installation.
    static constexpr const char* NoSiteLogin =
        "This site has no login yet. Select it and set its login and password with "
        "Change Login/Pass.";

    struct Site
    {
        // The site's table, such as "Site1".
        QString table;
        QString address;
        bool checked = false;
    };

    CheckRun(DataControl& data, PageFile& pageFile, PageSource& source, QObject* parent = nullptr);

    // "Admin" fetches every site with the Admin login; any other type each site with the
    // login of its own record.
    void setInstallType(const QString& installType) { m_installType = installType; }
    void setAdminLogin(const QString& login, const QString& password);
    QString adminLogin() const { return m_adminLogin; }
    QString adminPassword() const { return m_adminPassword; }

    // With more than one, that many pages are fetched at once, each by a page source that
    // makeSource makes for it, and each site is read and stored as soon as its page is
    // complete. One (the default) checks one site after the other; with makeSource the next
    // site's page is fetched while the current one is read and stored, without the run's own
    // source, and what the next site reports is held back until its row is reached.
    void setParallelDownloads(int count, std::function<std::unique_ptr<PageSource>()> makeSource);
    int parallelDownloads() const { return m_parallel; }

    // Runs over the sites and returns when the run has ended or was stopped; events keep
    // running while a page arrives. False, and nothing done, while a run is running or
    // without sites.
    bool start(const QList<Site>& sites);
    // Stops the download; the run ends without its end (no total, no hang-up).
    void stop();
    bool isRunning() const { return m_running; }
    bool wasStopped() const { return m_stopped; }
    // The byte counts read so far in this run.
    double runTotal() const { return m_runTotal; }

signals:
    // A row is reached, checked or not, when one site is checked after the other.
    void rowReached(int row);
    // With parallel downloads instead of rowReached: how many rows are done, checked or not.
    void rowsFinished(int count);
    void siteStarted(int row);
    // The page source's status texts and byte counts while a page arrives.
    void statusText(const QString& text);
    void bytesReceived(qint32 byteCount);
    void parsing(int row);
    // The row's byte text: SetBytes of the page's byte count once it is read, and again with
    // "*" when that day was stored before. A failure to store follows as siteFailed.
    void siteBytes(int row, const QString& text);
    // The site is done, with or without a byte count; a failure comes as siteFailed instead.
    void siteDone(int row);
    void siteFailed(int row, const QString& description);
    // A failure of the run itself, not of one site: the Admin login could not be read.
    void runFailed(const QString& description);
    // After the last row, with the run's total.
    void finished(double total);
    // After finished, when the user asked for the connection to be ended after a run.
    void hangUpRequested();

private:
    void readAdminLogin();
    void checkSite(int row, const Site& site);
    PageSource::Request requestFor(const Site& site);
    void runParallel(const QList<Site>& sites);
    void runOverlapped(const QList<Site>& sites);
    void storePage(int row, const Site& site, const PageFile& pageFile);
    void parseStatsPage(int row, const Site& site, const PageFile& pageFile);
    void endOfRun();

    DataControl& m_data;
    PageFile& m_pageFile;
    PageSource& m_source;
    QString m_installType;
    QString m_adminLogin;
    QString m_adminPassword;
    // Why the Admin login could not be read in this run; empty when it could.
    QString m_loginFailure;
    double m_runTotal = 0;
    bool m_running = false;
    bool m_stopped = false;
    int m_parallel = 1;
    std::function<std::unique_ptr<PageSource>()> m_makeSource;
    // The downloads of a parallel run while it runs.
    PageFetchPool* m_pool = nullptr;
};
