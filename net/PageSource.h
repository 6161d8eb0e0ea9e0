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
    };

    virtual ~PageSource() = default;
    // The whole page once it has arrived; pending events run meanwhile. Every failure throws
    // a Failure whose description the user is shown.
    virtual QString fetch(const Request& request, const Events& events) = 0;
    // Ends a running fetch, which then fails; without one it does nothing. Never throws.
    virtual void stop() = 0;
};
