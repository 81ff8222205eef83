// The map library's set-up and entry.
#include "mapweb/MapWindowLibrary.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineUrlScheme>

#include "mapweb/CGoogleMapDlg.h"
#include "ui/widgets/MapPageScheme.h"

void MapWindowLibrary::RegisterScheme()
{
    static bool done = false;
    if (done) return;
    done = true;
    QWebEngineUrlScheme scheme(MapPageScheme::Name().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

MapWindow* MapWindowLibrary::Create(QWidget* parent, MapOwner* owner, int option, int mapKind,
                                    const MapPageSettings& settings)
{
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        RegisterScheme();
        // The web view draws through Qt Quick on OpenGL (what the web
        // engine chooses itself when it is linked into the program).
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    return new CGoogleMapDlg(parent, owner, option, mapKind, settings);
}

extern "C" MapWindow* VelkorCreateMapWindow(QWidget* parent, MapOwner* owner, int option, int mapKind,
                                            const MapPageSettings& settings)
{
    return MapWindowLibrary::Create(parent, owner, option, mapKind, settings);
}
