// What our map scheme serves: the pages from the resources with their
// script addresses filled in and escaped, files of a host's folder and
// nothing outside it; and which script addresses the settings let through.
#include "mapweb/MapSchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "ui/widgets/MapPageScheme.h"
#include "ui/widgets/MapPageSettings.h"
#include "ui/logic/ProfileFile.h"

TEST(MapSchemeHandlerTest, ServesFilesOfTheHostFolderOnly)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir(QStringLiteral("served"));
    // The QFile goes out of scope at the end of each call, which closes it and puts the bytes on
    // disk before Lookup reads them. A failed ASSERT leaves just this lambda, not the test.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(root.path() + QStringLiteral("/served/a.js"), "var a;");
    write(root.path() + QStringLiteral("/served/page.html"), "<script src=\"%X%\"></script>");
    // Lies beside the served folder, one level up, so a path that climbs out would find a real
    // file and the lookup would wrongly succeed.
    write(root.path() + QStringLiteral("/secret.txt"), "secret");

    MapSchemeHandler h;
    h.ServeHost(QStringLiteral("stub"), root.path() + QStringLiteral("/served"));
    // The value holds an ampersand, a quote and both angle brackets. Put in unescaped, the quote
    // would end the src attribute of the page.
    h.SetPlaceholder(QStringLiteral("X"), QStringLiteral("https://h/a?b=1&c=\"><x>"));
    struct Case {
        const char* url;
        bool found;
        QByteArray bytes;
        QByteArray type;
    };
    // The escape attempts come plain, with encoded dots and with encoded slashes. The bare folder,
    // a missing file and an unknown host must also be refused.
    const Case cases[] = {
        {"velkor-map://stub/a.js", true, "var a;", "text/javascript; charset=utf-8"},
        {"velkor-map://stub/page.html", true, "<script src=\"https://h/a?b=1&amp;c=&quot;&gt;&lt;x&gt;\"></script>",
         "text/html; charset=utf-8"},
        {"velkor-map://stub/../secret.txt", false, {}, {}},
        {"velkor-map://stub/%2e%2e/secret.txt", false, {}, {}},
        {"velkor-map://stub/x/..%2f..%2fsecret.txt", false, {}, {}},
        {"velkor-map://stub/", false, {}, {}},
        {"velkor-map://stub/missing.js", false, {}, {}},
        {"velkor-map://other/a.js", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        // Fresh for each case, so a result cannot be left over from the one before.
        QByteArray bytes;
        QByteArray type;
        // Full decoding turns %2e into a dot and %2f into a slash, so "/x/..%2f..%2fsecret.txt"
        // reaches Lookup as "/x/../../secret.txt". The refusal therefore has to work on decoded
        // paths.
        EXPECT_EQ(h.Lookup(url.host(), url.path(QUrl::FullyDecoded), &bytes, &type), c.found);
        if (c.found) {
            EXPECT_EQ(bytes, c.bytes);
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST(MapSchemeHandlerTest, PagesComeFromTheResourcesWithTheirScriptAddresses)
{
    MapSchemeHandler h;
    h.ServeHost(MapPageScheme::PagesHost(), QStringLiteral(":/map"));
    MapPageSettings s;
    // The ampersand in the key passes through two encodings. The address writes it as %26, so it
    // stays part of the key; the page then turns the separating ampersands into &amp; and leaves
    // %26 as it is.
    s.googleApiKey = QStringLiteral("k&y");
    h.SetPlaceholder(QStringLiteral("MAP_API_URL"), s.ApiScriptUrl(0).toString(QUrl::FullyEncoded));
    QByteArray bytes;
    QByteArray type;
    ASSERT_TRUE(h.Lookup(QStringLiteral("pages"), MapPageScheme::PageUrl(0).path(), &bytes, &type));
    EXPECT_TRUE(bytes.contains("<script src=\"https://maps.googleapis.com/maps/api/"
                               "js?v=3&amp;callback=velkorMapApiReady&amp;key=k%26y\"></script>"))
        << bytes.constData();
    ASSERT_TRUE(h.Lookup(QStringLiteral("pages"), MapPageScheme::PageUrl(1).path(), &bytes, &type));
    EXPECT_TRUE(bytes.contains("map243.js"));
    for (const char* name : {"/map167.js", "/map243.js", "/bridge.js"})
        EXPECT_TRUE(h.Lookup(QStringLiteral("pages"), QString::fromLatin1(name), &bytes, &type)) << name;

    // Scheme and host must both match: the next two addresses each change one of them, and
    // about:blank has neither.
    EXPECT_TRUE(MapPageScheme::IsMapPageUrl(QUrl(QStringLiteral("velkor-map://pages/map167.html"))));
    EXPECT_FALSE(MapPageScheme::IsMapPageUrl(QUrl(QStringLiteral("velkor-map://stub/map167.html"))));
    EXPECT_FALSE(MapPageScheme::IsMapPageUrl(QUrl(QStringLiteral("https://pages/map167.html"))));
    EXPECT_FALSE(MapPageScheme::IsMapPageUrl(QUrl(QStringLiteral("about:blank"))));
}

// Script addresses: https and our scheme pass, anything else falls back to
// the service's default; keys go into the query, encoded.
TEST(MapSchemeHandlerTest, ScriptAddressesFromTheSettings)
{
    struct Case {
        const char* given;
        bool used;
    };
    // Refused are other schemes and addresses without one, including the form starting with two
    // slashes, which would take its scheme from the page.
    const Case cases[] = {
        {"https://maps.example/api.js?v=3", true},
        {"velkor-map://stub/maps-stub.js", true},
        {"http://maps.example/api.js", false},
        {"file:///tmp/api.js", false},
        {"javascript:alert(1)", false},
        {"//maps.example/api.js", false},
        {"api.js", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        MapPageSettings s;
        // The same address goes into three settings, so each getter is tried on the same rule. No
        // keys are set, so an accepted address must come back with nothing added.
        s.googleApiUrl = QString::fromLatin1(c.given);
        s.baiduApiUrl = QString::fromLatin1(c.given);
        s.baiduConverterUrl = QString::fromLatin1(c.given);
        EXPECT_EQ(s.ApiScriptUrl(0).toString(QUrl::FullyEncoded),
                  c.used ? c.given : MapPageSettings::DefaultGoogleApiUrl());
        EXPECT_EQ(s.ApiScriptUrl(1).toString(QUrl::FullyEncoded),
                  c.used ? c.given : MapPageSettings::DefaultBaiduApiUrl());
        EXPECT_EQ(s.ConverterScriptUrl().toString(QUrl::FullyEncoded),
                  c.used ? c.given : MapPageSettings::DefaultBaiduConverterUrl());
    }
    MapPageSettings s;
    EXPECT_EQ(s.ApiScriptUrl(0).toString(QUrl::FullyEncoded).toStdString(),
              MapPageSettings::DefaultGoogleApiUrl().toStdString());
    // The space becomes %20, and the key is joined with an ampersand because the default address
    // already has a query.
    s.baiduApiKey = QStringLiteral("a b");
    EXPECT_EQ(s.ApiScriptUrl(1).toString(QUrl::FullyEncoded).toStdString(),
              (MapPageSettings::DefaultBaiduApiUrl() + QStringLiteral("&ak=a%20b")).toStdString());
}

// The settings file's "[GoogleMap]" section: ShowInfo as an integer, the
// addresses and keys as written, missing keys at their defaults.
TEST(MapSchemeHandlerTest, SettingsFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing has been written at this path yet, so the first Load shows the defaults for a
    // missing file.
    const std::string path = (dir.path() + QStringLiteral("/Default_Folder.ini")).toStdString();
    {
        const MapPageSettings s = MapPageSettings::Load(ProfileFile(path));
        EXPECT_EQ(s.showInfo, 0);
        EXPECT_EQ(s.googleApiUrl, MapPageSettings::DefaultGoogleApiUrl());
        EXPECT_TRUE(s.googleApiKey.isEmpty());
    }
    ProfileFile file(path);
    ASSERT_TRUE(file.WriteString("GoogleMap", "ShowInfo", "1"));
    // The lower-case section name must reach the same section as "GoogleMap", since Load is
    // expected to find this key together with the others.
    ASSERT_TRUE(file.WriteString("googlemap", "GoogleApiKey", "AIza-key"));
    // The address is 32 + 400 + 2 = 434 characters long, enough to show a value being cut at a
    // short fixed length.
    const std::string longUrl = "https://maps.example/api.js?v=3&" + std::string(400, 'p') + "=1";
    ASSERT_TRUE(file.WriteString("GoogleMap", "BaiduApiUrl", longUrl));
    const MapPageSettings s = MapPageSettings::Load(file);
    EXPECT_EQ(s.showInfo, 1);
    EXPECT_EQ(s.googleApiKey.toStdString(), "AIza-key");
    EXPECT_EQ(s.baiduApiUrl.toStdString(), longUrl);
    // This key was not written, so its default must survive although its section now exists.
    EXPECT_EQ(s.baiduConverterUrl, MapPageSettings::DefaultBaiduConverterUrl());
}
