// Our map scheme's file server.
#include "mapweb/MapSchemeHandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>

// This stands outside any namespace because Q_INIT_RESOURCE declares an external function, which
// would get the wrong qualified name inside one and fail to link.
static void InitMapPageResources() { Q_INIT_RESOURCE(MapPages); }

namespace {

// The endings are compared with case, so "A.HTML" is sent as application/octet-stream.
QByteArray ContentType(const QString& path)
{
    if (path.endsWith(QLatin1String(".html"))) return "text/html; charset=utf-8";
    if (path.endsWith(QLatin1String(".js"))) return "text/javascript; charset=utf-8";
    if (path.endsWith(QLatin1String(".css"))) return "text/css; charset=utf-8";
    if (path.endsWith(QLatin1String(".png"))) return "image/png";
    return "application/octet-stream";
}

}  // namespace

MapSchemeHandler::MapSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) { InitMapPageResources(); }

void MapSchemeHandler::ServeHost(const QString& host, const QString& folder) { m_hosts.insert(host, folder); }

void MapSchemeHandler::SetPlaceholder(const QString& name, const QString& text) { m_placeholders.insert(name, text); }

bool MapSchemeHandler::Lookup(const QString& host, const QString& path, QByteArray* bytes,
                              QByteArray* contentType) const
{
    const auto root = m_hosts.constFind(host);
    if (root == m_hosts.constEnd()) return false;
    // The path is taken decoded and cleaned; whatever leaves the folder
    // (a "..", a second root) is not served.
    const QString clean = QDir::cleanPath(QStringLiteral("/") + path);
    // With the folder ":/map", "/js/../a.css" cleans to "/a.css" and is looked up as
    // ":/map/a.css". A name that merely begins with two dots, such as "/..a", is refused as well,
    // and so is the bare folder.
    if (clean.contains(QLatin1String("/..")) || clean == QLatin1String("/")) return false;
    QFile file(*root + clean);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *bytes = file.readAll();
    *contentType = ContentType(clean);
    if (clean.endsWith(QLatin1String(".html"))) {
        QString text = QString::fromUtf8(*bytes);
        // QHash has no fixed order, so a text must not contain another placeholder's mark: whether
        // it were filled would depend on the order. Escaping turns "a&b" into "a&amp;b", which the
        // HTML parser reads back as "a&b".
        for (auto it = m_placeholders.constBegin(); it != m_placeholders.constEnd(); ++it)
            text.replace(QLatin1Char('%') + it.key() + QLatin1Char('%'), it.value().toHtmlEscaped());
        *bytes = text.toUtf8();
    }
    return true;
}

void MapSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QUrl url = job->requestUrl();
    QByteArray bytes;
    QByteArray type;
    // Full decoding lets Lookup see "%2e%2e" as "..", so its folder check works on the real path.
    if (!Lookup(url.host(), url.path(QUrl::FullyDecoded), &bytes, &type)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job is the buffer's parent, because the reply is read after this function returns and
    // the buffer must last as long as the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply(type, buffer);
}
