// The map pages' URL scheme.
#include "ui/widgets/MapPageScheme.h"

QString MapPageScheme::Name() { return QStringLiteral("velkor-map"); }
QString MapPageScheme::PagesHost() { return QStringLiteral("pages"); }

QUrl MapPageScheme::PageUrl(int mapKind)
{
    // Any kind other than 0, negative ones included, gets the second page.
    return QUrl(Name() + QStringLiteral("://") + PagesHost() +
                (mapKind == 0 ? QStringLiteral("/map167.html") : QStringLiteral("/map243.html")));
}

bool MapPageScheme::IsMapPageUrl(const QUrl& url)
{
    // QUrl lowercases scheme and host when it parses, so an exact comparison is enough. The path
    // is not looked at.
    return url.isValid() && url.scheme() == Name() && url.host() == PagesHost();
}
