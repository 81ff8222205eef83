// Finds the map library's entry and makes map windows through it. The web
// engine and OpenGL come with that library (libvelkor_mapweb.so beside the
// program), so the program loads it only when the map is first opened: a
// start without the map maps neither. Before the first load it creates the
// OpenGL context that the web engine's contexts share (what the web engine
// asks for when it is brought up after the application object). A program
// that links the library itself (the window tests) uses it as linked.
//
// UI thread only, after the application object exists. The library stays
// loaded for the rest of the process; the windows belong to the caller.
#pragma once

#include "ui/widgets/MapWindow.h"

class MapWindowLoader {
public:
    // A new map window, or none when the library cannot be loaded (said once
    // on standard error).
    static MapWindow* Create(QWidget* parent, MapOwner* owner, int option, int mapKind,
                             const MapPageSettings& settings);

private:
    static MapWindow::Factory Resolve();
    static void ShareOpenGlContexts();
};
