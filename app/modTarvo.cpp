/*
 * Two helpers: a pause that keeps the event loop running, and a test for an existing visible
 * ordinary file.
 */
#include "app/modTarvo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace modTarvo {

void Pause(qint32 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    } while (clock.elapsed() <= qMax(0, milliseconds));
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

} // namespace modTarvo
