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

// The reply to a question; null when the server answered with an error (a
// window just destroyed), which is freed here rather than left to Qt's
// error report.
template <typename Reply, typename Cookie>
Owned<Reply> Answer(xcb_connection_t* connection, Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                    Cookie asked)
{
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> answer(reply(connection, asked, &error), &std::free);
    std::free(error);
    return answer;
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
    static constexpr char kExtents[] = "_NET_FRAME_EXTENTS";
    const xcb_intern_atom_cookie_t atomAsked = xcb_intern_atom(connection, 1, sizeof kExtents - 1, kExtents);
    const xcb_get_geometry_cookie_t sizeAsked = xcb_get_geometry(connection, id);
    const auto atom = Answer(connection, &xcb_intern_atom_reply, atomAsked);
    const auto size = Answer(connection, &xcb_get_geometry_reply, sizeAsked);
    if (!size) return QRect();
    const xcb_translate_coordinates_cookie_t placeAsked = xcb_translate_coordinates(connection, id, size->root, 0, 0);
    // No atom: no manager ever named a frame on this display.
    const bool framed = atom && atom->atom != XCB_ATOM_NONE;
    xcb_get_property_cookie_t extentsAsked{};
    if (framed) extentsAsked = xcb_get_property(connection, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4);
    const auto place = Answer(connection, &xcb_translate_coordinates_reply, placeAsked);
    Owned<xcb_get_property_reply_t> extents(nullptr, &std::free);
    if (framed) extents = Answer(connection, &xcb_get_property_reply, extentsAsked);
    if (!place) return QRect();

    QRect frame(place->dst_x, place->dst_y, size->width, size->height);
    if (extents && extents->format == 32 && extents->type == XCB_ATOM_CARDINAL && extents->value_len == 4) {
        // Left, right, top, bottom.
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        frame.adjust(-static_cast<int>(e[0]), -static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3]));
    }
    // The server's pixels are Qt's times the window's scale.
    const qreal scale = handle->devicePixelRatio();
    if (scale > 0 && scale != 1.0)
        frame = QRectF(QPointF(frame.topLeft()) / scale, QSizeF(frame.size()) / scale).toRect();
    return frame;
}
