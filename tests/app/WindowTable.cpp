/*
 * Builds every window of the program with sample contents over a shared Fixture. The fixture fixes
 * the clock, then fills a temporary database with three sites and twenty days of figures each; its
 * destructor resets the clock. rows() pairs each window's name with a factory taking the fixture,
 * and row() looks one up by name. A factory returns an empty pointer when the window's loading
 * fails.
 */
#include "WindowTable.h"

#include "app/frmAddSite.h"
#include "app/frmAddSite2.h"
#include "app/frmImportSites.h"
#include "app/frmMain.h"
#include "app/frmPhoneBook.h"
#include "app/frmPopulate.h"
#include "base/Clock.h"
#include "collect/frmPass.h"
#include "history/frmCalendar.h"
#include "history/frmDate.h"
#include "history/frmGraph.h"
#include "tray/clsSysTray.h"
#include "history/frmSiteHistory.h"
#include "tray/frmAbout.h"

#include <QProgressBar>

namespace WindowTable {

Fixture::Fixture() : m_db(std::make_unique<TestSupport::TempDb>())
{
    // A fixed clock keeps the date-dependent windows showing the same days on every run.
    Clock::setNow(QDateTime(QDate(2001, 5, 21), QTime(14, 30)));
    m_db->addSite(1, QStringLiteral("www.alpha-example-hosting.example"),
                  QStringLiteral("http://127.0.0.1:41234/stats/"), true);
    m_db->addSite(2, QStringLiteral("beta.example"), QStringLiteral("http://beta.example/"), true);
    m_db->addSite(3, QStringLiteral("gamma.example"), QStringLiteral("http://gamma.example/"),
                  true);
    // Days 1 to 20 of the clock's month: site 1 rises by 1e7 a day from 1.51e9 to 1.7e9, site 2
    // grows as 3.2e6 times the day, site 3 stays at 7e8.
    for (int day = 1; day <= 20; ++day) {
        m_db->addDay(1, QDate(2001, 5, day), 1.5e9 + 1e7 * day);
        m_db->addDay(2, QDate(2001, 5, day), 3.2e6 * day);
        m_db->addDay(3, QDate(2001, 5, day), 7e8);
    }
}

Fixture::~Fixture()
{
    Clock::reset();
}

namespace {
const QStringList Sites{QStringLiteral("Site1"), QStringLiteral("Site2"), QStringLiteral("Site3")};

std::unique_ptr<QWidget> graph(Fixture& fixture)
{
    auto window = std::make_unique<frmGraph>(nullptr);
    // With WA_DeleteOnClose set, closing the window would delete it under the unique_ptr that owns
    // it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // A failed load gives the empty pointer that the Row's contract asks for.
    if (!window->Form_Load(fixture.db().db(), int(Sites.size()), Sites))
        return nullptr;
    return window;
}

std::unique_ptr<QWidget> siteHistory(Fixture& fixture)
{
    auto window = std::make_unique<frmSiteHistory>(
        fixture.db().db(), QStringLiteral("Site1"),
        QStringLiteral("www.alpha-example-hosting.example"), 40e9, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Any std::exception thrown while loading gives an empty pointer, like a failed Form_Load.
    try {
        window->load();
    } catch (const std::exception&) {
        return nullptr;
    }
    return window;
}

std::unique_ptr<QWidget> report(Fixture&)
{
    auto window = std::make_unique<frmDate>(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The report text is given directly, with lines separated by CR LF and sizes separated from
    // names by tabs.
    window->setReport(QStringLiteral("Data for 5/20/2001\r\n\r\nwww.alpha-example-hosting.example"
                                     "\t1.58 GB\r\nbeta.example\t61.04 MB\r\n"));
    return window;
}

std::unique_ptr<QWidget> phoneBook(Fixture& fixture)
{
    auto window = std::make_unique<frmPhoneBook>(fixture.db().data());
    // Two sample entries are added so that the list is not empty.
    window->addEntry(QStringLiteral("Home modem"));
    window->addEntry(QStringLiteral("Mobile broadband (GSM)"));
    return window;
}

// Started on the fixture's database as at a first start: no size or column widths stored.
std::unique_ptr<QWidget> mainWindow(Fixture& fixture)
{
    // A per-user installation asks for no administrator login at start.
    fixture.settings().setInstallType(QStringLiteral("User"));
    clsSysTray::setAvailableForTests(1);
    auto window = std::make_unique<frmMain>(fixture.db().folder());
    // A failed start-up gives an empty pointer.
    if (!window->startUp())
        return nullptr;
    return window;
}

std::unique_ptr<QWidget> populate(Fixture&)
{
    // The bar is set 2 of 6 so that it is shown part way.
    auto window = std::make_unique<frmPopulate>();
    // Never full, so that it does not close itself while it is looked at.
    window->ProgressBar1->setMaximum(6);
    window->ProgressBar1->setValue(2);
    return window;
}
} // namespace

QList<Row> rows()
{
    // The order here is the order in which rows() hands out the windows; factories that need
    // nothing from the fixture ignore it.
    return {
        {"frmMain", mainWindow},
        {"frmAddSite", [](Fixture&) { return std::make_unique<frmAddSite>(); }},
        {"frmAddSite2", [](Fixture&) { return std::make_unique<frmAddSite2>(); }},
        {"frmPass Admin",
         [](Fixture& f) {
             return std::make_unique<frmPass>(f.db().data(), QStringLiteral("Admin"), QString(),
                                              QString());
         }},
        {"frmPass User",
         [](Fixture& f) {
             return std::make_unique<frmPass>(f.db().data(), QStringLiteral("User"),
                                              QStringLiteral("Site1"),
                                              QStringLiteral("www.alpha-example-hosting.example"));
         }},
        {"frmPhoneBook", phoneBook},
        {"frmCalendar",
         [](Fixture& f) {
             // The calendar gets its site list through a function that returns the three names.
             return std::make_unique<frmCalendar>(
                 f.db().db(), []() { return Sites; }, nullptr);
         }},
        {"frmDate", report},
        {"frmGraph", graph},
        {"frmSiteHistory", siteHistory},
        {"frmAbout", [](Fixture&) { return std::make_unique<frmAbout>(); }},
        {"frmPopulate", populate},
        {"frmImportSites",
         [](Fixture&) {
             return std::make_unique<frmImportSites>(
                 QStringLiteral("/home/op/customers.csv"),
                 QStringList{QStringLiteral("line 2: to be added as Site4: \"Example Shop\""),
                             QStringLiteral("line 3: skipped, no login: \"Bakery,raq/b,,,pw,1\""),
                             QStringLiteral("1 site to be added, 1 row skipped.")},
                 1);
         }},
    };
}

Row row(const QByteArray& name)
{
    for (const Row& r : rows()) {
        if (name == r.name)
            return r;
    }
    // qFatal does not return, so no Row is returned after it.
    qFatal("no window row named %s", name.constData());
}

} // namespace WindowTable
