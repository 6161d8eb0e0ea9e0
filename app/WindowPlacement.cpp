/*
 * Reads and writes the main window's placement in the main-window group of QSettings, and fits a
 * stored rectangle onto the current screens. read accepts each number only when it parses as a
 * whole number within its bounds, so a hand-edited file cannot give a zero-sized or far-off
 * window. write stores the same keys in the form read parses back. fitToScreens does not use the
 * settings and works on plain rectangles.
 */
#include "app/WindowPlacement.h"

#include "base/SettingsKeys.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace {
// Far beyond any desktop, small enough that no sum of them overflows.
constexpr int Farthest = 100000;
// More than the site list will ever have.
constexpr int MostColumns = 16;

QString key(const char* name)
{
    return QLatin1String(SettingsKeys::MainWindowGroup) + QLatin1Char('/') + QLatin1String(name);
}

// Goes through the text form, so a value stored as a number or as text with spaces reads the same;
// anything outside [lowest, highest] counts as missing.
std::optional<int> whole(const QVariant& value, int lowest, int highest)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok || n < lowest || n > highest)
        return std::nullopt;
    return n;
}

// The intersection of rectangles that do not overlap is empty, so its area counts as 0.
qint64 area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}
} // namespace

WindowPlacement WindowPlacement::read(const QSettings& settings)
{
    WindowPlacement p;
    const auto left = whole(settings.value(key(SettingsKeys::MainWindowLeft)), -Farthest, Farthest);
    const auto top = whole(settings.value(key(SettingsKeys::MainWindowTop)), -Farthest, Farthest);
    const auto width = whole(settings.value(key(SettingsKeys::MainWindowWidth)), 1, Farthest);
    const auto height = whole(settings.value(key(SettingsKeys::MainWindowHeight)), 1, Farthest);
    // One missing or bad value drops the whole geometry.
    if (left && top && width && height) {
        p.position = QPoint(*left, *top);
        p.size = QSize(*width, *height);
    }
    p.maximized = settings.value(key(SettingsKeys::MainWindowMaximized)).toString().trimmed() ==
                  QLatin1String("true");
    const QStringList widths =
        settings.value(key(SettingsKeys::MainWindowColumnWidths)).toStringList();
    // More than MostColumns widths are taken as a broken entry, and none are used.
    if (widths.size() <= MostColumns) {
        for (const QString& text : widths) {
            const auto w = whole(text, 1, Farthest);
            if (!w) {
                p.columnWidths.clear();
                break;
            }
            p.columnWidths.append(*w);
        }
    }
    return p;
}

void WindowPlacement::write(QSettings& settings) const
{
    if (position && size) {
        settings.setValue(key(SettingsKeys::MainWindowLeft), position->x());
        settings.setValue(key(SettingsKeys::MainWindowTop), position->y());
        settings.setValue(key(SettingsKeys::MainWindowWidth), size->width());
        settings.setValue(key(SettingsKeys::MainWindowHeight), size->height());
    }
    settings.setValue(key(SettingsKeys::MainWindowMaximized),
                      maximized ? QStringLiteral("true") : QStringLiteral("false"));
    QStringList widths;
    for (const int w : columnWidths)
        widths << QString::number(w);
    settings.setValue(key(SettingsKeys::MainWindowColumnWidths), widths);
}

QRect WindowPlacement::fitToScreens(const QRect& stored, const QList<QRect>& screens,
                                    const QSize& minimum)
{
    if (screens.isEmpty())
        return QRect(stored.topLeft(), stored.size().expandedTo(minimum));
    QRect screen;
    qint64 best = 0;
    for (const QRect& s : screens) {
        const qint64 overlap = area(s.intersected(stored));
        if (overlap > best) {
            best = overlap;
            screen = s;
        }
    }
    const bool gone = best == 0;
    if (gone)
        screen = screens.first();
    // For a 3000x2000 window on a 1920x1080 screen with a 640x480 minimum, the size becomes
    // 1920x1080; the minimum is applied last, so it wins over the screen size.
    const QSize size = stored.size().boundedTo(screen.size()).expandedTo(minimum);
    const QPoint centred = screen.topLeft() + QPoint((screen.width() - size.width()) / 2,
                                                     (screen.height() - size.height()) / 2);
    QRect r(gone ? centred : stored.topLeft(), size);
    // Inside the area: the right and bottom edges first, so that a window larger than the
    // screen keeps its title bar and left edge on it.
    r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() - r.width() + 1)));
    // With screen top 0, bottom 1079 and a height of 1080 the bound is 0; a window 1200 high gives
    // -120, and max puts it at the screen's top.
    r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() - r.height() + 1)));
    return r;
}
