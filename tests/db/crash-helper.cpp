// Compacts, or with --rekey gives a new key to, the site database "Tarvo.mdb" of a folder, for
// a test that kills it at any moment. Prints "ready" just before the work starts; exits 0 after
// success, 1 after a failure.
#include "db/DatabaseKeys.h"
#include "db/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool rekey = args.size() == 2 && args.at(1) == QLatin1String("--rekey");
    if (args.size() != 1 && !rekey) {
        QTextStream(stderr) << "Usage: tarvo-crash-helper FOLDER [--rekey]\n";
        return 2;
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    const QString database = QDir(args.at(0)).filePath(QStringLiteral("Tarvo.mdb"));
    try {
        if (rekey)
            DatabaseKeys::rekey(database);
        else
            Maintenance::compact(database);
    } catch (const EngineError& e) {
        QTextStream(stderr) << e.number() << " " << e.description() << "\n";
        return 1;
    }
    return 0;
}
