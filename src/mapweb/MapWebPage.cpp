// The map window's web page.
#include "mapweb/MapWebPage.h"

#include <QWebChannel>

#include "engine/ZTEngineApi.h"
#include "ui/widgets/MapPageScheme.h"

MapWebPage::MapWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // This also catches address changes that did not pass through acceptNavigationRequest; when
    // that has already swapped the channel, AttachFor finds nothing to do.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { AttachFor(url); });
}

void MapWebPage::SetChannels(QWebChannel* bridge, QWebChannel* closed)
{
    m_bridge = bridge;
    m_closed = closed;
    // Set once before the first load (its address is ours); later only swapped.
    m_attached = bridge && (url().isEmpty() || MapPageScheme::IsMapPageUrl(url()));
    setWebChannel(m_attached ? bridge : closed);
}

void MapWebPage::AttachFor(const QUrl& url)
{
    // Until SetChannels has supplied both channels, or once either is deleted, nothing is swapped.
    if (!m_bridge || !m_closed) return;
    const bool ours = MapPageScheme::IsMapPageUrl(url);
    // The channel is set only when the kind of page changes; going from one map page to another
    // keeps the connection's channel in place.
    if (ours == m_attached) return;
    setWebChannel(ours ? m_bridge.data() : m_closed.data());
    m_attached = ours;
}

bool MapWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // Frames inside a map page may load foreign addresses without costing the main frame its
    // bridge. No navigation is refused; only the channel changes.
    if (isMainFrame) AttachFor(url);
    return true;
}

void MapWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                          const QString& source)
{
    ZT_DebugLog(
        QStringLiteral("map page %1:%2: %3\n").arg(source, QString::number(line), message).toUtf8().constData());
    Q_EMIT consoleMessage(static_cast<int>(level), message, line, source);
}

// Returning null makes the engine drop the request for a new window.
QWebEnginePage* MapWebPage::createWindow(WebWindowType) { return nullptr; }
