#include "app/TarvoApplication.h"

#include <QApplication>

int runTarvo(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
