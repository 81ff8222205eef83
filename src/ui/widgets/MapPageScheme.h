// The program's own URL scheme for the map pages ("velkor-map") and the
// addresses of the two map pages (the map library registers the scheme with
// the web engine, MapWindowLibrary). A page counts as one of ours only on
// the pages host of this scheme; every other address (another host of the
// scheme, another scheme) is a foreign page that gets no bridge. Stateless;
// UI thread.
#pragma once

#include <QString>
#include <QUrl>

class MapPageScheme {
public:
    static QString Name();       // "velkor-map"
    static QString PagesHost();  // "pages"
    // The page of a map kind: 0 the first service's page, else the second's.
    static QUrl PageUrl(int mapKind);
    // True for an address on the pages host of our scheme.
    static bool IsMapPageUrl(const QUrl& url);
};
