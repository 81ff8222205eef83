// The map window.
#include "mapweb/CGoogleMapDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "common/UserLanguage.h"
#include "engine/EngineMessages.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/logic/DlgLayoutMath.h"
#include "ui/logic/MapOwner.h"
#include "mapweb/MapPageBridge.h"
#include "ui/widgets/MapPageScheme.h"
#include "mapweb/MapSchemeHandler.h"
#include "mapweb/MapWebPage.h"

namespace {

QString ReadText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string, so the caller cannot tell a missing
    // resource from an empty one.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// qwebchannel.js from the Qt resource, then our window.external over the
// state the program pushes; at document creation, in the page's own world.
QWebEngineScript BridgeScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("velkor-map-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own code can use what the script defines only because both run in the main world;
    // an isolated world would hide those globals from it.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // The newline separates the two sources, so a last line without an ending, or one that is a
    // line comment, cannot run into the start of bridge.js.
    script.setSourceCode(ReadText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                         ReadText(QStringLiteral(":/map/bridge.js")));
    return script;
}

}  // namespace

QSize CGoogleMapDlg::TemplateClientSize()
{
    // The template's default font, 8 points at 96 dots per inch, gives the
    // dialog base units.
    const DlgTemplateFont font;
    const int height = DlgLayoutMath::DialogFontHeight(DlgLayoutMath::NormalisePointSize(font.pointSize), 96.0);
    const CDlgDpiLayout::FontMetrics m = CDlgDpiLayout::MeasureFont(CDlgDpiLayout::MakeFont(font, height));
    const DlgLayoutMath::PixelRect r = DlgLayoutMath::ToPixels(DlgLayoutMath::BaseUnitsFor(m.extent52, m.height), 0, 0,
                                                               kTemplateWidth, kTemplateHeight);
    return QSize(r.width, r.height);
}

// Objects are built from the used to the user: scheme handler, profile, page, bridge, channels,
// view. Loading comes last because the first request already needs the handler's hosts and
// placeholders, the injected script and the channel. Without a parent, the application object
// stands in as the receiver of the queued owner calls.
CGoogleMapDlg::CGoogleMapDlg(QWidget* parent, MapOwner* owner, int /*option*/, int mapKind,
                             const MapPageSettings& settings)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_owner(owner), m_ownerContext(parent ? static_cast<QObject*>(parent) : QCoreApplication::instance()),
      m_model(mapKind, owner, owner, settings.showInfo, UserLanguage::Default())
{
    setWindowTitle(QStringLiteral("Google Map"));
    setFixedSize(TemplateClientSize());

    m_handler = new MapSchemeHandler(this);
    m_handler->ServeHost(MapPageScheme::PagesHost(), QStringLiteral(":/map"));
    // MapSchemeHandler::Lookup puts this text in place of %MAP_API_URL% each time it serves an
    // HTML file, so a value set after the load would miss the page.
    m_handler->SetPlaceholder(QStringLiteral("MAP_API_URL"),
                              settings.ApiScriptUrl(mapKind).toString(QUrl::FullyEncoded));
    m_handler->SetPlaceholder(QStringLiteral("MAP_CONVERTER_URL"),
                              settings.ConverterScriptUrl().toString(QUrl::FullyEncoded));

    // An off-the-record profile of this window's own: nothing of the map
    // services is kept on disk.
    m_profile = new QWebEngineProfile(this);
    // The profile does not take ownership of the handler, which is why the destructor deletes the
    // handler after it.
    m_profile->installUrlSchemeHandler(MapPageScheme::Name().toLatin1(), m_handler);
    m_profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

    m_page = new MapWebPage(m_profile, this);
    // A script set for document creation reaches only documents created after it was inserted, so
    // it must be in place before the load.
    m_page->scripts().insert(BridgeScript());
    m_bridge = new MapPageBridge(m_page, this);
    m_bridge->onSnapshotRequested = [this] { OnSnapshotRequested(); };
    m_bridge->onTrackNeeded = [this] { OnTrackNeeded(); };
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("mapBridge"), m_bridge);
    m_closedChannel = new QWebChannel(this);
    m_page->SetChannels(m_channel, m_closedChannel);
    // A new document has no bridge connection yet. Until it asks for its snapshot, CallJScript
    // holds its call back instead of emitting a signal that nobody receives.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_pageConnected = false; });

    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    // Children made before the filter was installed send no ChildAdded event that we could see, so
    // they are watched here; later ones are caught in eventFilter.
    for (QObject* child : m_view->children()) WatchChild(child);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_page->load(MapPageScheme::PageUrl(mapKind));
}

CGoogleMapDlg::~CGoogleMapDlg()
{
    // The view lets go of the page, the page of the profile, the profile of
    // the scheme handler: each before what it uses.
    m_view->removeEventFilter(this);
    // All of these also have this window as their Qt parent. Deleting them here takes them off its
    // child list, so the base destructor does not delete them again, and the order does not depend
    // on that list.
    delete m_view;
    delete m_page;
    delete m_profile;
    delete m_channel;
    delete m_closedChannel;
    delete m_bridge;
    delete m_handler;
}

void CGoogleMapDlg::QueueToOwner(std::function<void(MapOwner*)> call)
{
    // The QPointer becomes null when the receiver is destroyed, and the call is then dropped.
    if (!m_owner || !m_ownerContext) return;
    // The lambda carries the owner and not this window, since the window may be gone by the time
    // the call runs.
    MapOwner* owner = m_owner;
    QMetaObject::invokeMethod(
        m_ownerContext.data(), [owner, call = std::move(call)] { call(owner); }, Qt::QueuedConnection);
}

void CGoogleMapDlg::Push(const std::vector<double>* track)
{
    // A push to a foreign page is dropped, not stored. The model keeps the values, and a map page
    // gets them with the snapshot it requests.
    if (!m_bridge->PageIsOurs()) return;
    Q_EMIT m_bridge->statePushed(QString::fromStdString(m_model.StateJson(track)));
}

void CGoogleMapDlg::SetStatusReady()
{
    m_model.SetStatusReady();
    Push(nullptr);
}

void CGoogleMapDlg::SetStatusPause()
{
    m_model.SetStatusPause();
    Push(nullptr);
}

void CGoogleMapDlg::SetStatusStop()
{
    m_model.SetStatusStop();
    Push(nullptr);
}

void CGoogleMapDlg::SetStatusMark()
{
    m_model.SetStatusMark();
    Push(nullptr);
}

CGoogleMapDlg::UpdateResult CGoogleMapDlg::UpdatePosition(_GpsValEntry fix, int showInfo)
{
    const QUrl url = m_page->url();
    // An empty address does not count as lost: the fix still goes into the model.
    if (!url.isEmpty() && !MapPageScheme::IsMapPageUrl(url)) {
        // The flag stays set for the life of this window, so ten updates on a lost page queue one
        // RebuildMap, not ten.
        if (!m_rebuildAsked) {
            m_rebuildAsked = true;
            QueueToOwner([](MapOwner* owner) { owner->RebuildMap(); });
        }
        return UpdateResult::PageLost;
    }
    // Updated means that the model took the fix, not that the page received it, since Push may
    // drop the signal.
    m_model.UpdatePosition(fix, showInfo);
    Push(nullptr);
    return UpdateResult::Updated;
}

// Before the page has connected, only the latest name is kept: if "a" and then "b" are requested,
// the snapshot triggers "b" alone. For a foreign page the name is not kept at all.
void CGoogleMapDlg::CallJScript(const QString& name)
{
    if (!m_bridge->PageIsOurs()) return;
    m_lastTrack = m_model.JS2C_GetGPSData();
    m_haveTrack = true;
    if (!m_pageConnected) {
        // The page's bridge is not up yet: the call goes with the snapshot
        // it asks for once it is.
        m_pendingCall = name;
        return;
    }
    Q_EMIT m_bridge->callRequested(QString::fromStdString(m_model.StateJson(&m_lastTrack)), name);
}

void CGoogleMapDlg::OnSnapshotRequested()
{
    m_pageConnected = true;
    // The flag tells a track that was never fetched from one that was fetched and is empty; only
    // the former is passed as null.
    const std::string json = m_model.StateJson(m_haveTrack ? &m_lastTrack : nullptr);
    if (!m_pendingCall.isEmpty()) {
        const QString name = m_pendingCall;
        // Cleared before the signal goes out, so that a further snapshot request, such as after a
        // reload, does not repeat the call.
        m_pendingCall.clear();
        Q_EMIT m_bridge->callRequested(QString::fromStdString(json), name);
    } else {
        Q_EMIT m_bridge->statePushed(QString::fromStdString(json));
    }
}

void CGoogleMapDlg::OnTrackNeeded()
{
    // The track is read afresh and kept, so a later snapshot can include it without asking the
    // model again.
    m_lastTrack = m_model.JS2C_GetGPSData();
    m_haveTrack = true;
    Push(&m_lastTrack);
}

void CGoogleMapDlg::CloseMap()
{
    QueueToOwner([](MapOwner* owner) { owner->ToggleMapWindow(0, 0); });
}

// QDialog calls this for the Escape key, and its own version would hide the dialog at once. Here
// the owner is asked instead, and the window stays as it is until then.
void CGoogleMapDlg::reject() { CloseMap(); }

// Ignoring the event keeps the window open; the owner gets the message only after this handler has
// returned, so it may delete the window while handling it.
void CGoogleMapDlg::closeEvent(QCloseEvent* event)
{
    QueueToOwner([](MapOwner* owner) { owner->SendMapMessage(WM_MAP_CLOSED, 0, 0); });
    event->ignore();
}

void CGoogleMapDlg::WatchChild(QObject* child)
{
    if (child->isWidgetType()) child->installEventFilter(this);
}

bool CGoogleMapDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The page's mouse events reach the web view's render widget (its focus
    // proxy), a child that the view may replace: every child is watched.
    if (watched == m_view && event->type() == QEvent::ChildAdded) WatchChild(static_cast<QChildEvent*>(event)->child());
    // The view itself is left out because a double click that its child does not accept travels on
    // to the view and would be reported twice.
    if (watched != m_view && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QueueToOwner([](MapOwner* owner) { owner->SendMapMessage(WM_DOCK_CHILD, IDD, 0); });
    return QDialog::eventFilter(watched, event);
}
