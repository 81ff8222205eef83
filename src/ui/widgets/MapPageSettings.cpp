// The map window's settings and the script addresses made from them.
#include "ui/widgets/MapPageSettings.h"

#include <QUrlQuery>

#include "ui/widgets/MapPageScheme.h"
#include "ui/logic/ProfileFile.h"

namespace {

QUrl Checked(const QString& text, const QString& fallback)
{
    const QUrl url(text, QUrl::StrictMode);
    return MapPageSettings::Acceptable(url) ? url : QUrl(fallback);
}

QUrl WithKey(QUrl url, const char* name, const QString& key)
{
    if (key.isEmpty()) return url;
    QUrlQuery query(url);
    query.removeAllQueryItems(QString::fromLatin1(name));
    query.addQueryItem(QString::fromLatin1(name), QString::fromUtf8(QUrl::toPercentEncoding(key)));
    url.setQuery(query);
    return url;
}

}  // namespace

// The pages call velkorMapApiReady once the first service's API has loaded.
QString MapPageSettings::DefaultGoogleApiUrl()
{
    return QStringLiteral("https://maps.googleapis.com/maps/api/js?v=3&callback=velkorMapApiReady");
}

QString MapPageSettings::DefaultBaiduApiUrl() { return QStringLiteral("https://api.map.baidu.com/api?v=1.3&s=1"); }

QString MapPageSettings::DefaultBaiduConverterUrl()
{
    return QStringLiteral("https://developer.baidu.com/map/jsdemo/demo/convertor.js");
}

MapPageSettings MapPageSettings::Load(const ProfileFile& profile)
{
    // Addresses with a key may be longer than the usual 260 characters.
    constexpr size_t kLongest = 4096;
    const auto text = [&](const char* key, const QString& fallback) {
        return QString::fromStdString(profile.GetString(kSection, key, fallback.toStdString(), kLongest));
    };
    MapPageSettings s;
    s.showInfo = profile.GetInt(kSection, kShowInfoKey, 0);
    s.googleApiUrl = text(kGoogleApiKey, s.googleApiUrl);
    s.googleApiKey = text(kGoogleKeyKey, s.googleApiKey);
    s.baiduApiUrl = text(kBaiduApiKey, s.baiduApiUrl);
    s.baiduConverterUrl = text(kBaiduConverterKey, s.baiduConverterUrl);
    s.baiduApiKey = text(kBaiduKeyKey, s.baiduApiKey);
    return s;
}

bool MapPageSettings::Acceptable(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
    return url.scheme() == QLatin1String("https") || url.scheme() == MapPageScheme::Name();
}

QUrl MapPageSettings::ApiScriptUrl(int mapKind) const
{
    if (mapKind == 0) return WithKey(Checked(googleApiUrl, DefaultGoogleApiUrl()), "key", googleApiKey);
    return WithKey(Checked(baiduApiUrl, DefaultBaiduApiUrl()), "ak", baiduApiKey);
}

QUrl MapPageSettings::ConverterScriptUrl() const { return Checked(baiduConverterUrl, DefaultBaiduConverterUrl()); }
