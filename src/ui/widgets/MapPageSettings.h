// The settings the map window runs on: the show-information value and the
// addresses of the map services' scripts with an optional API key. The
// addresses default to the services' public script loaders; a user (or a
// test, which points them at a stub) may change them in the settings file
// (their keys and defaults are SettingsSchema's).
// Only https addresses and our own scheme are used; anything else falls back
// to the default, so no page ever loads its map code in the clear. No key is
// built in. A plain value; UI thread.
#pragma once

#include <QString>
#include <QUrl>

class ProfileFile;

struct MapPageSettings {
    static QString DefaultGoogleApiUrl();
    static QString DefaultBaiduApiUrl();
    static QString DefaultBaiduConverterUrl();

    int showInfo = 0;
    QString googleApiUrl = DefaultGoogleApiUrl();
    QString googleApiKey;
    QString baiduApiUrl = DefaultBaiduApiUrl();
    QString baiduConverterUrl = DefaultBaiduConverterUrl();
    QString baiduApiKey;

    // The values of the settings file's "[GoogleMap]" section; a key that is
    // missing keeps its default.
    static MapPageSettings Load(const ProfileFile& profile);

    // The script addresses a page of the map kind loads, in order, with the
    // key added and unsafe addresses replaced by the defaults.
    QUrl ApiScriptUrl(int mapKind) const;
    QUrl ConverterScriptUrl() const;

    // An address is used when it is https or of our map scheme.
    static bool Acceptable(const QUrl& url);
};
