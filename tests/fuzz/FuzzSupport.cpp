/*
 * Helpers for fuzz targets: a one-time QCoreApplication, byte-exact decoding of raw input, a
 * database fixture with one site table holding one record, and a failure report that ends the
 * process.
 */
#include "FuzzSupport.h"

#include "db/SiteDatabase.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void startApplication()
{
    // The values are static because QCoreApplication keeps references to argc and argv for as long
    // as it lives; later calls see the existing instance.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

QString latin1(const uint8_t* data, size_t size)
{
    // Latin-1 maps every byte to one character, so any input decodes without error to a string of
    // the same length.
    return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
}

const QString& SiteFixture::table()
{
    static const QString name = QStringLiteral("Site1");
    return name;
}

// Steps in order: create the encrypted file with the fixture key, open it with that key, add Site1
// without login fields, then store one record.
SiteFixture::SiteFixture()
{
    const QString path = dir.filePath(QStringLiteral("Tarvo.mdb"));
    const QString key = QStringLiteral("fuzz");
    SiteDatabase::createNewDatabase(path, key);
    db.open(path, ConnectString{QStringLiteral("tarvo"), key});
    db.createTable(table(), SiteDatabase::siteTableFields(false));
    data = std::make_unique<DataControl>(db);
    data->selectTable(table());
    data->addNew();
    data->setField(QStringLiteral("SiteName"), QStringLiteral("site"));
    data->setField(QStringLiteral("URL"), QStringLiteral("http://127.0.0.1/"));
    data->setField(QStringLiteral("Checked"), true);
    data->update();
}

void fail(const char* property, const QString& text)
{
    // Prints at most the first 200 characters, percent-encoded except for the listed characters,
    // so control and non-ASCII input prints readably. abort then ends the run as a crash.
    std::fprintf(stderr, "Broken: %s\nInput text: %s\n", property,
                 text.left(200).toUtf8().toPercentEncoding(" /:#,.;=\"").constData());
    std::abort();
}

} // namespace Fuzz
