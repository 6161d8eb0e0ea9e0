// The main window on the site database of a folder: starts it, prints "checking", then ROUNDS
// times clicks "Check Now ..." and prints each row's "Transferred" text, one a line. For tests
// that run a second program beside their own window. Exits 2 when the window cannot start.
#include "app/SiteListView.h"
#include "app/frmMain.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidgetItem>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo Cobalt Monitor"));
    QApplication::setOrganizationName(QStringLiteral("Tarvo"));
    const QStringList args = app.arguments().mid(1);
    bool ok = false;
    const int rounds = args.size() == 2 ? args.at(1).toInt(&ok) : 0;
    if (!ok || rounds < 1) {
        QTextStream(stderr) << "Usage: tarvo-window-check-helper FOLDER ROUNDS\n";
        return 2;
    }
    // A message box would wait for a user who is not there.
    Dialogs::setStrict(true);
    frmMain w(args.at(0));
    if (!w.startUp())
        return 2;
    QTextStream out(stdout);
    out << "checking" << Qt::endl;
    const SiteListView* list = w.findChild<SiteListView*>(QStringLiteral("ListView1"));
    for (int round = 0; round < rounds; ++round) {
        w.findChild<QToolButton*>(QStringLiteral("cmdCheck"))->click();
        for (int row = 1; row <= list->rowCount(); ++row)
            out << list->row(row)->text(SiteListView::ColTransferred) << "\n";
    }
    return 0;
}
