#pragma once

#include <QString>
#include <functional>

// Tells the user something without stopping them: the desktop's notification service when
// there is one, else the tray icon's balloon while the icon is in a notification area.
class DesktopNotifier
{
public:
    // shown(true) once the service accepted the message (its answer carries the message's
    // number) or the balloon showed it; shown(false) when neither took it. Called later, from
    // the event loop, for the service's answer; at once otherwise.
    using Done = std::function<void(bool shown)>;
    // Shows a message as the tray icon's balloon; false when the icon is not in a
    // notification area.
    using Balloon = std::function<bool(const QString& title, const QString& text)>;

    explicit DesktopNotifier(Balloon balloon = {});

    void show(const QString& title, const QString& text, const Done& shown = {});

    // The text as a notification service shows it: servers may read the body as markup, so
    // "&", "<" and ">" are written as entities.
    static QString escaped(const QString& text);

private:
    Balloon m_balloon;
};
