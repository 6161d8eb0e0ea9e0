#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;
class QPoint;
class QWidget;

// The main window's icon in the notification area. It keeps the tip and icon across adding
// and removing, turns the icon's mouse notifications into six events, and on a left
// double-click brings the source window back by itself.
class clsSysTray : public QObject
{
    Q_OBJECT

public:
    // Mouse notification codes, as the notification area reports them.
    enum Code
    {
        MouseMove = 512,
        LeftDown = 513,
        LeftUp = 514,
        LeftDoubleClick = 515,
        RightDown = 516,
        RightUp = 517,
        RightDoubleClick = 518
    };
    static constexpr int TipLength = 63;

    explicit clsSysTray(QObject* parent = nullptr);

    QString ToolTip() const { return m_toolTip; }
    void setToolTip(const QString& vData) { ChangeToolTip(vData); }
    QIcon Icon() const { return m_icon; }
    void setIcon(const QIcon& vData) { ChangeIcon(vData); }
    bool DefaultDblClk() const { return m_defaultDblClk; }
    void setDefaultDblClk(bool vData) { m_defaultDblClk = vData; }
    QWidget* SourceWindow() const { return m_source; }
    void setSourceWindow(QWidget* vData);

    void ChangeToolTip(const QString& cNewTip);
    void RemoveFromSysTray();
    void IconInSysTray();
    void MinToSysTray();
    void ChangeIcon(const QIcon& toNewIcon);

    // The tip as the notification area shows it: at most 63 characters.
    QString shownTip() const { return m_tray.toolTip(); }
    bool isInSysTray() const { return m_present; }
    // Whether the desktop has a notification area; tests may decide it.
    static bool available();
    static void setAvailableForTests(int available);

    // Shows a message at the icon; false when the icon is not in a notification area.
    bool showMessage(const QString& title, const QString& text);

    // Handles one mouse notification; a notification arriving while one is being handled
    // is dropped.
    void notify(int code);
    // The notification area's report of a click on the icon, as one of the notifications.
    // It is handled once control is back in the event loop: a handler may remove the icon,
    // which destroys the window whose event is reporting the click.
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    // Opens a menu for the icon without waiting for the choice; notifications arriving while
    // it is open are dropped.
    void popupMenu(QMenu* menu, const QPoint& pos);
    bool isMenuOpen() const { return m_menuOpen; }

signals:
    void LButtonDblClk();
    void LButtonDown();
    void LButtonUp();
    void RButtonDblClk();
    void RButtonDown();
    void RButtonUp();

private:
    QSystemTrayIcon m_tray;
    QPointer<QWidget> m_source;
    QString m_toolTip;
    QIcon m_icon;
    bool m_defaultDblClk = true;
    bool m_busy = false;
    bool m_menuOpen = false;
    bool m_present = false;
};
