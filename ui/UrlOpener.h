#pragma once

#include <QUrl>
#include <functional>

// The one way the program opens an address: http, https and mailto only, through the
// desktop's own handler, never through a shell or a command line.
namespace UrlOpener {

// False, and nothing opened, for any other scheme or a malformed address.
bool open(const QUrl& url);
bool isAllowed(const QUrl& url);

// Opens an existing local document, such as the help file, with the desktop's viewer.
bool openFile(const QString& path);

// For tests: receives the addresses instead of the desktop, and answers whether the desktop
// could open them.
void setHandler(std::function<bool(const QUrl&)> handler);

} // namespace UrlOpener
