// The map library's own set-up: the registration of our map page scheme with
// the web engine and the engine's graphics choice, made once before the first
// web view, and the library's entry (MapWindow::kFactorySymbol) that makes a
// map window. The library is loaded when the map is first opened, after the
// application object exists (MapWindowLoader), so nothing of this may wait
// for a start-up hook. UI thread only; the windows it makes belong to the
// caller.
#pragma once

#include "ui/widgets/MapWindow.h"

class MapWindowLibrary {
public:
    // Registers the scheme (secure, CORS-enabled, not local, so its pages may
    // load the online map services); once, before the first web profile.
    static void RegisterScheme();
    // The web engine's set-up on first use, then a new map window.
    static MapWindow* Create(QWidget* parent, MapOwner* owner, int option, int mapKind,
                             const MapPageSettings& settings);
};

extern "C" MapWindow* VelkorCreateMapWindow(QWidget* parent, MapOwner* owner, int option, int mapKind,
                                            const MapPageSettings& settings);
