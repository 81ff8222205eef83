// The map page's side of the web channel.
#include "mapweb/MapPageBridge.h"

#include <QWebEnginePage>

#include "engine/ZTEngineApi.h"
#include "ui/widgets/MapPageScheme.h"

MapPageBridge::MapPageBridge(QWebEnginePage* page, QObject* parent) : QObject(parent), m_page(page) {}

// The address is read at each call, so the answer follows navigation at once. After the page is
// deleted the QPointer is null and the answer is false.
bool MapPageBridge::PageIsOurs() const { return m_page && MapPageScheme::IsMapPageUrl(m_page->url()); }

// A request that arrives before the window has set its handler is ignored.
void MapPageBridge::requestSnapshot()
{
    if (PageIsOurs() && onSnapshotRequested) onSnapshotRequested();
}

void MapPageBridge::needTrack()
{
    if (PageIsOurs() && onTrackNeeded) onTrackNeeded();
}

void MapPageBridge::debugView(const QString& text)
{
    if (PageIsOurs()) ZT_DebugLog((QStringLiteral("DebugView ") + text + QStringLiteral("\n")).toUtf8().constData());
}
