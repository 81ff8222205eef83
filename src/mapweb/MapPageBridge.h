// The object the map page reaches through the web channel ("mapBridge").
// The program's state reaches the page only as signals, which the channel
// delivers in the order they were emitted: statePushed(json) and
// callRequested(json, name) (apply the state, then call the page function).
// The page's slots (requestSnapshot, needTrack, debugView) are answered only
// while the page's main frame shows one of our map pages; they report to the
// map window through the handlers it sets. Owned by the map window, with the
// page it watches; UI thread. No value is a channel property: properties are
// sent on a timer of their own and could arrive after the call that needs them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWebEnginePage;

class MapPageBridge : public QObject {
    Q_OBJECT
public:
    MapPageBridge(QWebEnginePage* page, QObject* parent = nullptr);

    // True while the page's main frame shows one of our map pages.
    bool PageIsOurs() const;

    std::function<void()> onSnapshotRequested;
    std::function<void()> onTrackNeeded;

    // Requests from the page; ignored for a foreign page.
    Q_INVOKABLE void requestSnapshot();
    Q_INVOKABLE void needTrack();
    Q_INVOKABLE void debugView(const QString& text);

Q_SIGNALS:
    void statePushed(const QString& json);
    void callRequested(const QString& json, const QString& name);

private:
    QPointer<QWebEnginePage> m_page;
};
