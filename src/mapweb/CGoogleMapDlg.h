// The map window: a fixed-size dialog ("Google Map", 316 x 185 dialog units
// of an 8-point dialog font) holding a web view that shows one of our two
// map pages, served from the program's resources by our own URL scheme. It
// keeps the page informed of the fix being played and hands it the current
// group's GPS track; the logic is GoogleMapModel's, the page reaches the
// program through MapPageBridge on a web channel that is attached only
// while an address of our pages is shown.
//
// It lives in the map library (libvelkor_mapweb.so), which the program
// loads when the map is first opened (MapWindowLoader); the main window
// holds it as a MapWindow.
//
// UI thread only. The owner (the main window) creates it, keeps it, and
// deletes it; the owner, its records and its GPS reader outlive it. Calls to
// the owner are queued (posted to the parent widget), since the owner's
// handlers delete or move this window. The window owns its web profile,
// page, view, bridge, channel and scheme handler and deletes them in order.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "engine/GpsValEntry.h"
#include "ui/logic/GoogleMapModel.h"
#include "ui/widgets/MapPageSettings.h"
#include "ui/widgets/MapWindow.h"

class MapOwner;
class MapPageBridge;
class MapSchemeHandler;
class MapWebPage;
class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

class CGoogleMapDlg : public QDialog, public MapWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 165;             // dialog id; the wParam of its WM_DOCK_CHILD
    static constexpr int kTemplateWidth = 316;  // dialog units
    static constexpr int kTemplateHeight = 185;

    // option is not used; mapKind 0 shows the first service's page, any
    // other value the second's.
    CGoogleMapDlg(QWidget* parent, MapOwner* owner, int option, int mapKind, const MapPageSettings& settings);
    ~CGoogleMapDlg() override;

    // The client size: 316 x 185 dialog units of the 8-point dialog font.
    static QSize TemplateClientSize();

    QDialog* Dialog() override { return this; }

    // Status operations: set the status word and push the values.
    void SetStatusReady() override;
    void SetStatusPause() override;
    void SetStatusStop() override;
    void SetStatusMark() override;

    // A position update. When the page was navigated away or lost it changes
    // nothing, answers PageLost and asks the owner (once, queued) to rebuild
    // the map window.
    UpdateResult UpdatePosition(_GpsValEntry fix, int showInfo) override;

    // Pushes the current group's track, then calls the page's function of
    // that name with "5+Math.sin(9)"; a page without it is left alone.
    void CallJScript(const QString& name) override;

    // Asks the owner to close the map window (its operation with mode 0).
    virtual void CloseMap();

    const GoogleMapModel& Model() const { return m_model; }
    QWebEngineView* View() const { return m_view; }
    MapWebPage* Page() const { return m_page; }
    MapSchemeHandler* SchemeHandler() const { return m_handler; }
    // True once the page's bridge has connected and asked for its state.
    bool PageConnected() const { return m_pageConnected; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Push(const std::vector<double>* track);
    void OnSnapshotRequested();
    void OnTrackNeeded();
    void QueueToOwner(std::function<void(MapOwner*)> call);
    void WatchChild(QObject* child);

    MapOwner* m_owner;
    QPointer<QObject> m_ownerContext;
    GoogleMapModel m_model;
    MapSchemeHandler* m_handler = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    MapWebPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    QWebChannel* m_closedChannel = nullptr;
    MapPageBridge* m_bridge = nullptr;

    std::vector<double> m_lastTrack;
    bool m_haveTrack = false;
    bool m_pageConnected = false;
    QString m_pendingCall;
    bool m_rebuildAsked = false;
};
