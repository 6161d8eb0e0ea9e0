#pragma once

#include <QList>
#include <QString>

// The value axis of the month graph in the byte units shown everywhere else: every label in
// the one unit that suits the range's top (Bytes, KB, MB, GB or TB, powers of 1024), at
// round steps, the title naming the unit. A range reaching below zero is read from zero.
class ByteAxis
{
public:
    struct Tick
    {
        double value; // in bytes
        QString label;
    };

    // About `wanted` ticks between min and max (bytes), both ends included where they fall
    // on a step.
    ByteAxis(double min, double max, int wanted = 5);

    QString unit() const { return m_unitName; }
    // "Bytes Transferred", with the unit after it when it is not whole bytes.
    QString title() const;
    const QList<Tick>& ticks() const { return m_ticks; }

private:
    QString m_unitName;
    QList<Tick> m_ticks;
};
