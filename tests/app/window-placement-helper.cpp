// The main window on the site database of a folder, shown on the display: prints the size and
// place it opened at and the site list's column widths, then ends without storing anything.
// For tests that restart the program as a second process. Exits 2 when the window cannot start.
#include "WindowManagerFrame.h"

#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        QTextStream(stderr) << "Usage: tarvo-window-placement-helper FOLDER\n";
        return 2;
    }
    // A message box would wait for a user who is not there.
    Dialogs::setStrict(true);
    frmMain w(args.at(0));
    if (!w.startUp())
        return 2;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 2;
    // Until the window manager has framed the window and the place is final.
    QElapsedTimer waited;
    waited.start();
    while (!framedByWindowManager(w) && waited.elapsed() < 10000)
        QTest::qWait(50);
    QTest::qWait(300);
    const auto* list = w.findChild<SiteListView*>(QStringLiteral("ListView1"));
    QTextStream out(stdout);
    out << "size " << w.width() << ' ' << w.height() << '\n';
    out << "pos " << w.geometry().x() << ' ' << w.geometry().y() << '\n';
    out << "columns";
    for (const int width : list->columnWidths())
        out << ' ' << width;
    out << '\n';
    return 0;
}
