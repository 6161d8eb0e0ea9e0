// Compacts the site database "Tarvo.mdb" of a folder, for a test that kills it at any moment.
// Prints "ready" just before the compaction starts; exits 0 after success, 1 after a failure.
#include "db/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        QTextStream(stderr) << "Usage: tarvo-crash-helper FOLDER\n";
        return 2;
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    try {
        Maintenance::compact(QDir(args.at(0)).filePath(QStringLiteral("Tarvo.mdb")));
    } catch (const EngineError& e) {
        QTextStream(stderr) << e.number() << " " << e.description() << "\n";
        return 1;
    }
    return 0;
}
