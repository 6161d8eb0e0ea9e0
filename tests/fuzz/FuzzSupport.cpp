#include "FuzzSupport.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void startApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

QString latin1(const uint8_t* data, size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
}

void fail(const char* property, const QString& text)
{
    std::fprintf(stderr, "Broken: %s\nInput text: %s\n", property,
                 text.left(200).toUtf8().toPercentEncoding(" /:#,.;=\"").constData());
    std::abort();
}

} // namespace Fuzz
