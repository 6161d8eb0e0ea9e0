#pragma once

#include <QString>
#include <functional>

// Where the check run gets a statistics page from: the HTTP component, or a scripted source
// in tests.
class PageSource
{
public:
    struct Request
    {
        QString address;
        QString user;
        QString password;
    };
    // Reports while a page arrives; either may be empty.
    struct Events
    {
        std::function<void(const QString& text)> status;
        // The bytes of the body received so far.
        std::function<void(qint32 byteCount)> received;
        // When set, the page's text is handed over here in order as it arrives, so that a
        // large page need not be held whole; fetch then returns only what was not handed over
        // (a source without pieces returns the whole page). Never throws.
        std::function<void(const QString& piece)> piece;
    };

    virtual ~PageSource() = default;
    // The page once it has arrived (less what went to events.piece); pending events run
    // meanwhile. Every failure throws
    // a Failure whose description the user is shown.
    virtual QString fetch(const Request& request, const Events& events) = 0;
    // Ends a running fetch, which then fails; without one it does nothing. Never throws.
    virtual void stop() = 0;
};
