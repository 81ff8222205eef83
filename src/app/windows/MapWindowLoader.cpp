// The map library's loader.
#include "app/windows/MapWindowLoader.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QString>

#include <dlfcn.h>

#include <cstdio>

// QtGui's global share context, which QGuiApplication creates at start when
// Qt::AA_ShareOpenGLContexts is set and which the web engine uses. Exported
// by QtGui but declared only in its private headers.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

constexpr const char* kLibraryName = "libvelkor_mapweb.so";

QtMessageHandler g_previousHandler = nullptr;

// Qt 6.4 warns that the attribute belongs before the application object;
// set before it, it makes QGuiApplication create the shared context at start
// and so load OpenGL for every start. It is read when the web view's widgets
// make their contexts, which is after this.
void DropLateAttributeWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
    if (g_previousHandler) g_previousHandler(type, context, text);
}

void DeleteShareContext()
{
    QOpenGLContext* context = qt_gl_global_share_context();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

}  // namespace

MapWindow* MapWindowLoader::Create(QWidget* parent, MapOwner* owner, int option, int mapKind,
                                   const MapPageSettings& settings)
{
    const MapWindow::Factory factory = Resolve();
    return factory ? factory(parent, owner, option, mapKind, settings) : nullptr;
}

MapWindow::Factory MapWindowLoader::Resolve()
{
    static const MapWindow::Factory factory = [] {
        if (void* linked = dlsym(RTLD_DEFAULT, MapWindow::kFactorySymbol))
            return reinterpret_cast<MapWindow::Factory>(linked);
        ShareOpenGlContexts();
        const QByteArray path = (QCoreApplication::applicationDirPath() + QChar('/') + kLibraryName).toLocal8Bit();
        void* library = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        void* entry = library ? dlsym(library, MapWindow::kFactorySymbol) : nullptr;
        if (!entry) {
            const char* why = dlerror();
            std::fprintf(stderr, "VelkorPlayer: the map cannot open: %s\n", why ? why : kLibraryName);
        }
        return reinterpret_cast<MapWindow::Factory>(entry);
    }();
    return factory;
}

void MapWindowLoader::ShareOpenGlContexts()
{
    g_previousHandler = qInstallMessageHandler(DropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(g_previousHandler);
    if (qt_gl_global_share_context()) return;
    auto* context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(DeleteShareContext);
}
