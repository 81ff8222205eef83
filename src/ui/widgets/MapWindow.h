// What the main window asks of its map window: the status words, the
// position updates and the page's script calls, and the dialog itself for
// showing, placing and deleting it. The map window lives in its own library
// (mapweb), which the program loads only when the map is first opened, so
// that the web engine and OpenGL stay out of a start without the map; the
// main window reaches it only through this interface (MapWindowLoader).
//
// UI thread only. The object is the dialog: deleting the dialog deletes it.
#pragma once

#include <QString>

#include "engine/GpsValEntry.h"

class MapOwner;
class QDialog;
class QWidget;
struct MapPageSettings;

class MapWindow {
public:
    enum class UpdateResult { Updated, PageLost };

    // The map library's entry, a C function of this name and type: makes the
    // window (option unused; mapKind 0 the first service's page, else the
    // second's), its web engine prepared on first use.
    static constexpr const char* kFactorySymbol = "VelkorCreateMapWindow";
    using Factory = MapWindow* (*)(QWidget* parent, MapOwner* owner, int option, int mapKind,
                                   const MapPageSettings& settings);

    // The window itself (this object).
    virtual QDialog* Dialog() = 0;

    // Status operations: set the status word and push the values.
    virtual void SetStatusReady() = 0;
    virtual void SetStatusPause() = 0;
    virtual void SetStatusStop() = 0;
    virtual void SetStatusMark() = 0;

    // A position update; PageLost when the page was navigated away or lost.
    virtual UpdateResult UpdatePosition(_GpsValEntry fix, int showInfo) = 0;

    // Calls the page's function of that name (after pushing the track).
    virtual void CallJScript(const QString& name) = 0;

protected:
    // Deleted as its dialog, never through this interface.
    virtual ~MapWindow() = default;
};
