// The map window's settings and the script addresses made from them.
#include "ui/widgets/MapPageSettings.h"

#include <QUrlQuery>

#include "ui/widgets/MapPageScheme.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SettingsSchema.h"

namespace {

QUrl Checked(const QString& text, const QString& fallback)
{
    // Strict parsing makes malformed text an invalid address, which Acceptable refuses along with
    // an empty one. The fallback itself is not checked.
    const QUrl url(text, QUrl::StrictMode);
    return MapPageSettings::Acceptable(url) ? url : QUrl(fallback);
}

// A string_view need not end in a zero byte, so its size is passed along.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QUrl WithKey(QUrl url, const char* name, const QString& key)
{
    // With no key set, a key already written into the address by hand stays as it is.
    if (key.isEmpty()) return url;
    QUrlQuery query(url);
    // Removing the old item first keeps the name from appearing twice in the query.
    query.removeAllQueryItems(QString::fromLatin1(name));
    // Encoding keeps a key's own delimiters from splitting the query: a&b goes in as a%26b.
    query.addQueryItem(QString::fromLatin1(name), QString::fromUtf8(QUrl::toPercentEncoding(key)));
    url.setQuery(query);
    return url;
}

}  // namespace

QString MapPageSettings::DefaultGoogleApiUrl() { return Text(SettingsSchema::kGoogleApiUrl.defaultValue); }

QString MapPageSettings::DefaultBaiduApiUrl() { return Text(SettingsSchema::kBaiduApiUrl.defaultValue); }

QString MapPageSettings::DefaultBaiduConverterUrl() { return Text(SettingsSchema::kBaiduConverterUrl.defaultValue); }

// The addresses are taken over as written, acceptable or not; they are checked when a script
// address is built.
MapPageSettings MapPageSettings::Load(const ProfileFile& profile)
{
    using namespace SettingsSchema;
    const auto text = [&](const ProfileKey& key) { return QString::fromStdString(profile.GetString(key)); };
    MapPageSettings s;
    s.showInfo = profile.GetInt(kMapShowInfo, kMapShowInfoDefault);
    s.googleApiUrl = text(kGoogleApiUrl);
    s.googleApiKey = text(kGoogleApiKey);
    s.baiduApiUrl = text(kBaiduApiUrl);
    s.baiduConverterUrl = text(kBaiduConverterUrl);
    s.baiduApiKey = text(kBaiduApiKey);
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

// The converter's address gets no API key, whichever is set.
QUrl MapPageSettings::ConverterScriptUrl() const { return Checked(baiduConverterUrl, DefaultBaiduConverterUrl()); }
