#pragma once

#include "collect/Scheduler.h"

#include <QObject>
#include <functional>

class DataControl;
class DialControl;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QWidget;

// The "Scheduler" frame: the three time boxes with their key filters, Apply, the boxes filled
// at start-up, and the 50-second tick that starts the run at the stored minute.
class ScheduleControl : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QWidget* window = nullptr;
        QLineEdit* txtTime = nullptr;
        QLineEdit* txtTime2 = nullptr;
        QLineEdit* txtAMPM = nullptr;
        QAbstractButton* cmdApply = nullptr;
        QCheckBox* chkDial = nullptr;
        // LockControls of the window, with its argument.
        std::function<void(int)> lockControls;
        std::function<void()> checkSites;
        // True while a check run is in progress.
        std::function<bool()> checking;
    };

    ScheduleControl(const Controls& controls, DataControl& data, DialControl& dial,
                    QObject* parent = nullptr);

    void cmdApply_Click();
    void tmrSchedule_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Controls m_c;
    DataControl& m_data;
    DialControl& m_dial;
    Scheduler m_scheduler;
};
