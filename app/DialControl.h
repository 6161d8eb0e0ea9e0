#pragma once

#include "app/StoredPreferences.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class DataControl;
class QCheckBox;
class QLabel;
class QTimer;
class QWidget;
class ickNetDial;

// Automatic dialling: the "Auto-Dial if not connected" box and what start-up makes of the
// stored preference, the choice of the entry and of hanging up, the dial and the wait for the
// connection, the run once it is up, and the hang-up at the end of the run.
class DialControl : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QWidget* window = nullptr;
        QCheckBox* chkDial = nullptr;
        // txtTime, txtTime2, txtAMPM and cmdApply.
        QList<QWidget*> schedule;
        QWidget* Frame1 = nullptr;
        QLabel* statusPanel1 = nullptr;
        QTimer* tmrModem = nullptr;
        // Shows a text as the tray icon's tool tip.
        std::function<void(const QString&)> trayTip;
        // The check run, and the release of the window's controls (LockControls 0).
        std::function<void()> checkSites;
        std::function<void()> releaseControls;
    };

    DialControl(const Controls& controls, DataControl& data, ickNetDial& dial,
                QObject* parent = nullptr);

    // The box's click handler; runs whenever the box changes, also from the program.
    void chkDial_Click();
    // Start-up: the box and the schedule controls from the stored preference; entryChosen
    // when ISP names an entry.
    void restore(StoredPreferences::Connection connection, bool entryChosen);
    // Dials the stored entry (or the one the user chooses when none is stored) and starts the
    // run once the connection is up. lockedByScheduler: the scheduler locked the window's
    // controls, which are released again when no run comes of it.
    void DialAndCheck(bool lockedByScheduler = false);
    // The end of a run that was asked to hang up: ends the dialled connection, if any. The
    // reason when hanging up failed, else the empty text.
    QString hangUp();

    // From the moment the chooser opens until the connection is up or the wait ends.
    bool isWaiting() const { return m_waiting || m_choosing; }
    qint32 DialHandle() const { return m_handle; }
    // How long a dial may take before the wait ends: "Dial Timeout Seconds", default 180.
    static int timeoutSeconds();

    // The dial-up component's events.
    void ickNetDial1_Connected(qint32 handle);
    void ickNetDial1_DialStatus(const QString& a, const QString& b);

private:
    void enableSchedule(bool on);
    void store(const QString& field, const QString& value);
    QString tag() const;
    void setTag(const QString& tag);
    // Lists the entries in the chooser; the entry chosen, or the empty text.
    QString chooseEntry();
    void deadlinePassed();
    void endWait();

    Controls m_c;
    DataControl& m_data;
    ickNetDial& m_dial;
    QTimer* m_deadline;
    qint32 m_handle = 0;
    bool m_waiting = false;
    // The chooser is open: a tick or a second request meanwhile starts nothing.
    bool m_choosing = false;
    bool m_locked = false;
};
