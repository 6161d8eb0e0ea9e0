#include "collect/SetBytes.h"

#include <QLocale>
#include <cmath>

double readNumber(const QString& text, bool* ok, const QLocale& locale)
{
    bool good = false;
    const double v = locale.toDouble(text.trimmed(), &good);
    if (good && !std::isfinite(v))
        good = false;
    *ok = good;
    return good ? v : 0.0;
}

QString SetBytes(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    double v = 0;
    bool ok = false;
    if (value.typeId() == QMetaType::QString) {
        v = readNumber(value.toString(), &ok);
    } else {
        v = value.toDouble(&ok);
        ok = ok && std::isfinite(v);
    }
    if (!ok)
        return QStringLiteral("0 Bytes");

    struct Unit
    {
        double size;
        const char* name;
    };
    static const Unit units[] = {
        {1099511627776.0, " TB"}, {1073741824.0, " GB"}, {1048576.0, " MB"}, {1024.0, " KB"}};
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const Unit& u : units) {
        if (v >= u.size)
            return locale.toString(v / u.size, 'f', 2) + QLatin1String(u.name);
    }
    return locale.toString(std::trunc(v), 'f', 0) + QStringLiteral(" Bytes");
}
