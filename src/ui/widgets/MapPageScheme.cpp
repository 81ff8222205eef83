// The map pages' URL scheme.
#include "ui/widgets/MapPageScheme.h"

#include <QWebEngineUrlScheme>

QString MapPageScheme::Name() { return QStringLiteral("velkor-map"); }
QString MapPageScheme::PagesHost() { return QStringLiteral("pages"); }

void MapPageScheme::Register()
{
    static bool done = false;
    if (done) return;
    done = true;
    QWebEngineUrlScheme scheme(Name().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl MapPageScheme::PageUrl(int mapKind)
{
    return QUrl(Name() + QStringLiteral("://") + PagesHost() +
                (mapKind == 0 ? QStringLiteral("/map167.html") : QStringLiteral("/map243.html")));
}

bool MapPageScheme::IsMapPageUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == Name() && url.host() == PagesHost();
}
