#include "ui/widgets/QtXWindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// An xcb reply, freed as xcb asks.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> Own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

}  // namespace

QRect QtXWindowFrame::FrameOnServer(const QWidget* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr || handle == nullptr) return QRect();
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(handle->winId());

    // The atom and the size are asked together, then the place (on the
    // size's root window) and the frame.
    const xcb_intern_atom_cookie_t atomAsked = xcb_intern_atom(connection, 1, 18, "_NET_FRAME_EXTENTS");
    const xcb_get_geometry_cookie_t sizeAsked = xcb_get_geometry(connection, id);
    const auto atom = Own(xcb_intern_atom_reply(connection, atomAsked, nullptr));
    const auto size = Own(xcb_get_geometry_reply(connection, sizeAsked, nullptr));
    if (!size) return QRect();
    const xcb_translate_coordinates_cookie_t placeAsked = xcb_translate_coordinates(connection, id, size->root, 0, 0);
    const bool knowsExtents = atom && atom->atom != XCB_ATOM_NONE;
    const xcb_get_property_cookie_t extentsAsked =
        knowsExtents ? xcb_get_property(connection, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4)
                     : xcb_get_property_cookie_t{};
    const auto place = Own(xcb_translate_coordinates_reply(connection, placeAsked, nullptr));
    const auto extents = Own(knowsExtents ? xcb_get_property_reply(connection, extentsAsked, nullptr) : nullptr);
    if (!place) return QRect();

    QRect frame(place->dst_x, place->dst_y, size->width, size->height);
    if (extents && extents->format == 32 && extents->type == XCB_ATOM_CARDINAL && extents->value_len == 4) {
        // Left, right, top, bottom.
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        frame.adjust(-static_cast<int>(e[0]), -static_cast<int>(e[2]), static_cast<int>(e[1]),
                     static_cast<int>(e[3]));
    }
    // The server's pixels are Qt's times the window's scale.
    const qreal scale = handle->devicePixelRatio();
    if (scale > 0 && scale != 1.0)
        frame = QRectF(QPointF(frame.topLeft()) / scale, QSizeF(frame.size()) / scale).toRect();
    return frame;
}
