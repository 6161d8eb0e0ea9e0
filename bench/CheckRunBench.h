#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// What the check-run benchmarks share: a long-used installation whose check of yesterday is
// still to come, fresh copies of it, the count of records a run stored, the check of the
// window after a run, and the curl and sqlcipher shell baselines.
namespace CheckRunBench {

inline constexpr const char* Login = "raqadmin";
inline constexpr const char* Password = "bench-Secret-7";

QDate checkedDay();
// Different for every site, so that a record stored in the wrong table is noticed.
double siteBytes(int n);

// make-bench-db's sites and days without yesterday, each site's address from url(n), and the
// Admin login.
void makeTemplate(const QString& file, int sites, int days, const std::function<QString(int)>& url);
// A new folder under work holding a copy of the template as "Tarvo.mdb".
QString freshFolder(const QString& work, const QString& name, const QString& source);
// Sites whose record of the checked day holds its own byte count, one record each.
int recordsStored(const QString& folder, int sites);
// curl fetching every site's page with the login, `parallel` at a time (1: one after another
// over its kept-alive connection); the seconds it took. Dies unless every page came back.
double timeCurl(int sites, int parallel, const std::function<QString(int)>& url);
// The sqlcipher shell storing the same records, each INSERT its own transaction; the seconds
// it took.
double timeShell(const QString& folder, int sites);
// Dies unless every row of the main window shows its site's bytes and the run's total is their
// sum.
void verifyWindowRun(const QWidget& window, int sites);

} // namespace CheckRunBench
