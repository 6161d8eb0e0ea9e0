#pragma once

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

// Whether the window manager has framed the window: its X window is no longer a child of the
// root window. Qt's frame margins cannot tell: when the manager reparents the window just after
// Qt first asked for them, they stay at nothing.
inline bool framedByWindowManager(const QWidget& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_window_t(window.winId())), nullptr);
    if (!tree)
        return false;
    const bool framed = tree->parent != tree->root;
    std::free(tree);
    return framed;
}
