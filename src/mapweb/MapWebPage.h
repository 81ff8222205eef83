// The web page of the map window: the bridge's web channel is attached only
// while the main frame goes to one of our map pages; for any other address
// it is swapped, before the new document exists, for a closed channel that
// holds no objects (Qt 6.4 crashes when a used page's channel is set to
// none). It opens no new windows, and hands the page's console messages to
// the debug log and to whoever listens (tests fail on errors). Owned by the
// map window, which owns both channels and deletes this page first; UI thread.
#pragma once

#include <QPointer>
#include <QWebEnginePage>

class QWebChannel;

class MapWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    MapWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The channel with the bridge, and the empty one for foreign pages.
    void SetChannels(QWebChannel* bridge, QWebChannel* closed);
    // True while the bridge's channel is the page's.
    bool ChannelAttached() const { return m_attached; }

Q_SIGNALS:
    void consoleMessage(int level, const QString& message, int line, const QString& source);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void AttachFor(const QUrl& url);

    QPointer<QWebChannel> m_bridge;
    QPointer<QWebChannel> m_closed;
    bool m_attached = false;
};
