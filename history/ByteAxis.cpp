/*
 * Turns a byte range into value-axis ticks. The constructor clamps the range and picks the largest
 * unit not above its top. roundStep chooses a round step, decimalsFor derives the decimals that
 * step needs, and every multiple of the step within the range becomes a tick holding its value in
 * bytes and its label in the unit.
 */
#include "history/ByteAxis.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
struct Unit
{
    double size;
    const char* name;
};
// As SetBytes names them.
constexpr Unit Units[] = {{1099511627776.0, "TB"},
                          {1073741824.0, "GB"},
                          {1048576.0, "MB"},
                          {1024.0, "KB"},
                          {1.0, "Bytes"}};
// However the range is zoomed, an axis never gets more labels than this.
constexpr int MostTicks = 50;

// 1, 2, 2.5 or 5 times a power of ten, at least `raw`.
double roundStep(double raw)
{
    // Example: raw 0.572 gives power 0.1; 0.1, 0.2, 0.25 and 0.5 all fall short, so 1.0 is
    // returned. The tolerance lets a raw equal to a product up to rounding keep that product.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * power >= raw * (1 - 1e-9))
            return factor * power;
    }
    return 10 * power;
}

// The decimals that show every multiple of the step exactly.
int decimalsFor(double step)
{
    for (int decimals = 0; decimals < 6; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // Example: step 2.5 is not whole at 0 decimals but is at 1 (25), so 1 is returned.
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return decimals;
    }
    return 6;
}
} // namespace

ByteAxis::ByteAxis(double min, double max, int wanted)
{
    min = std::isfinite(min) ? std::max(min, 0.0) : 0.0;
    max = std::isfinite(max) ? std::max(max, min) : min;
    // Units runs from largest to smallest, so the first one the top reaches is the largest that
    // fits; a top below 1024 keeps Bytes.
    const Unit* unit = &Units[std::size(Units) - 1];
    for (const Unit& u : Units) {
        if (max >= u.size) {
            unit = &u;
            break;
        }
    }
    m_unitName = QLatin1String(unit->name);
    const double low = min / unit->size;
    const double high = max / unit->size;
    // An empty range gets a single tick at min.
    if (high <= low) {
        m_ticks << Tick{min, QLocale().toString(low, 'f', 0)};
        return;
    }
    // Example: 0 to 3,000,000 bytes is 0 to about 2.86 MB; 2.86 / 5 rounds up to a step of 1,
    // giving ticks 0, 1 and 2 with no decimals.
    double step = roundStep((high - low) / std::max(wanted, 1));
    if ((high - low) / step > MostTicks)
        step = roundStep((high - low) / MostTicks);
    const int decimals = decimalsFor(step);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The small tolerances keep a tick that lies on either end of the range despite rounding.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high * (1 + 1e-9); ++k) {
        const double value = k * step;
        m_ticks << Tick{value * unit->size, locale.toString(value, 'f', decimals)};
    }
}

QString ByteAxis::title() const
{
    const QString title = QStringLiteral("Bytes Transferred");
    return m_unitName == QLatin1String("Bytes") ? title
                                                : QStringLiteral("%1 (%2)").arg(title, m_unitName);
}
