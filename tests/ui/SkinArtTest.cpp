// The built-in skin art and its loader: every picture the windows ask for
// exists at its size, the drawing is repeatable and matches what the build
// embedded, button states are told apart, keyed pictures have both kinds of
// pixel, and the "UI" skin files replace the art exactly as named.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/SkinArtPainter.h"

using namespace velkor;

namespace {

// Gives the share of pixels that differ, from 0.0 for equal pictures to 1.0 when none match. The
// button state test uses it instead of plain inequality, so that a few changed pixels do not count
// as a different state.
double DifferingFraction(const QImage& a, const QImage& b)
{
    // Pictures of unequal size count as wholly different, which also keeps the loop below from
    // reading outside the smaller one.
    if (a.size() != b.size()) return 1.0;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    // The cast keeps the division from being done in integers, which would give 0 for anything but
    // a full difference. For a 45 x 24 frame with 216 changed pixels this is 216 / 1080 = 0.20.
    return double(differ) / (a.width() * a.height());
}

// Counts the pixels of `image` whose colour is `key`.
int CountKey(const QImage& image, QRgb key)
{
    int n = 0;
    // Both sides are cut to their low 24 bits because pixel() sets the alpha byte to 0xFF for
    // opaque pictures, so a key written as 0xFFFFFF would otherwise match nothing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF);
    return n;
}

// Runs a test body in a fresh working folder and goes back afterwards.
class WorkingFolder {
public:
    // The current folder belongs to the whole process, so the old one is stored before the switch.
    // The tests need the switch because the loader finds "UI/..." relative to the current folder.
    WorkingFolder() : m_old(QDir::currentPath())
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and gtest
        // does not allow that in a constructor.
        EXPECT_TRUE(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time m_dir removes it.
    ~WorkingFolder() { QDir::setCurrent(m_old); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a one-colour bitmap below the working folder. A failed ASSERT here ends only this
    // helper, and the calling test goes on with the failure recorded.
    void WriteBmp(const QString& name, QRgb color, QSize size = QSize(180, 24)) const
    {
        // Saving an image does not create folders, so the parent ("UI" for "UI/Play.bmp") is made
        // first.
        QDir(m_dir.path()).mkpath(QFileInfo(Path(name)).path());
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(Path(name), "BMP"));
    }

private:
    QString m_old;
    QTemporaryDir m_dir;
};

struct Expected {
    unsigned id;
    int width;
    int height;
};

}  // namespace

TEST(SkinArtTest, EveryPictureTheWindowsUseExistsAtItsSize)
{
    // Sizes fixed by the layout (frames of 45, 24 and 25 px, the volume
    // slider's 100 x 13, the icons' places) and by the pictures' readers.
    const Expected bitmaps[] = {
        {148, 800, 600}, {149, 180, 24}, {151, 96, 24},  {152, 180, 24},  {153, 180, 24}, {154, 180, 24},
        {155, 96, 24},   {159, 180, 24}, {160, 180, 24}, {161, 180, 24},  {162, 180, 24}, {165, 96, 16},
        {177, 96, 16},   {178, 96, 16},  {179, 96, 16},  {189, 180, 24},  {190, 100, 13}, {191, 100, 13},
        {195, 96, 24},   {196, 96, 24},  {198, 96, 24},  {200, 36, 24},   {201, 36, 24},  {202, 144, 16},
        {203, 144, 16},  {204, 96, 24},  {223, 160, 35}, {224, 100, 16},  {246, 96, 24},  {256, 96, 24},
        {257, 96, 24},   {258, 96, 24},  {273, 96, 24},  {274, 180, 24},  {341, 640, 11}, {342, 848, 11},
        {343, 1280, 11}, {344, 640, 11}, {345, 848, 11}, {346, 1280, 11}, {1005, 180, 24}};
    for (const Expected& e : bitmaps) {
        const QImage img = skin::LoadSkinBitmap(e.id);
        EXPECT_EQ(img.size(), QSize(e.width, e.height)) << "bitmap " << e.id;
        EXPECT_EQ(img.format(), QImage::Format_RGB32) << "bitmap " << e.id;
    }
    // The nine compass pictures share one size, 27 x 27, so they are checked by range instead of
    // being listed above.
    for (unsigned id = 247; id <= 255; ++id) EXPECT_EQ(skin::LoadSkinBitmap(id).size(), QSize(27, 27)) << id;
    // For these the test fixes no size and asks only that a picture exists.
    for (unsigned id : {192u, 194u, 347u, 348u, 199u}) EXPECT_FALSE(skin::LoadSkinBitmap(id).isNull()) << id;
    EXPECT_EQ(skin::LoadSkinIcon(133).size(), QSize(16, 16));
    // Bitmaps and icons are numbered separately: 191 is a 100 x 13 bitmap in the table above and a
    // 16 x 16 icon here.
    EXPECT_EQ(skin::LoadSkinIcon(191).size(), QSize(16, 16));
    // An unknown number gives a null image, and so does a number known only to the other kind: 148
    // is a bitmap but no icon.
    EXPECT_TRUE(skin::LoadSkinBitmap(150).isNull());
    EXPECT_TRUE(skin::LoadSkinIcon(148).isNull());
}

TEST(SkinArtTest, DrawingIsRepeatableAndMatchesTheEmbeddedArt)
{
    for (const skin::SkinArtEntry& e : skin::SkinArtTable()) {
        // Painted twice from the same entry, so that random or leftover state in the painter shows
        // up as a difference before the embedded copy is compared.
        const QImage first = skin::PaintSkinArt(e);
        const QImage second = skin::PaintSkinArt(e);
        ASSERT_EQ(first.size(), QSize(e.width, e.height)) << e.id;
        EXPECT_TRUE(first == second) << "picture " << e.id << " differs between two drawings";
        const QImage embedded = e.icon ? skin::LoadSkinIcon(e.id) : skin::LoadSkinBitmap(e.id);
        // QImage comparison treats different formats as unequal, so the drawing is first brought
        // to the format the loader returns: with alpha for icons, without for bitmaps.
        const QImage drawn = first.convertToFormat(e.icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        EXPECT_TRUE(embedded == drawn) << "embedded picture " << e.id << " is not what the painter draws";
    }
}

TEST(SkinArtTest, ButtonStatesDifferPairwise)
{
    for (const skin::SkinArtEntry& e : skin::SkinArtTable()) {
        // Keeps only the strips made of four button frames. Size alone does not decide it: the 640
        // x 11 slider channels would pass the height and width limits, so such pictures are left
        // out by number.
        if (e.icon || e.height > 24 || e.width < 96 || e.id == 165 || (e.id >= 341 && e.id <= 346) || e.id == 190 ||
            e.id == 191 || e.id == 199 || e.id == 223)
            continue;
        const QImage strip = skin::LoadSkinBitmap(e.id);
        // Four frames lie side by side, so a 180 px strip has frames of 45 px, a 96 px strip 24 px
        // and a 100 px strip 25 px.
        const int fw = strip.width() / 4;
        QImage frames[4];
        // All four frames are cut out first, then each of the six pairs is compared once.
        for (int i = 0; i < 4; ++i) frames[i] = strip.copy(i * fw, 0, fw, strip.height());
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT(DifferingFraction(frames[i], frames[j]), 0.20)
                    << "strip " << e.id << " frames " << i << " and " << j;
    }
}

TEST(SkinArtTest, KeyedPicturesHaveKeyAndPicturePixels)
{
    struct Keyed {
        unsigned id;
        bool keyAtOrigin;  // else pure red
    };
    const Keyed keyed[] = {{347, true},  {348, true},  {190, true},  {191, true},  {165, true},
                           {200, false}, {201, false}, {199, false}, {247, false}, {252, false}};
    for (const Keyed& k : keyed) {
        const QImage img = skin::LoadSkinBitmap(k.id);
        // The colour is written in COLORREF order, with red in the lowest byte, so 0x0000FF is red
        // and not blue. It is converted because QImage pixels hold red in the higher byte.
        const QRgb key = k.keyAtOrigin ? img.pixel(0, 0) : gdi::ColorRefToRgb(0x0000FF);
        const QImage mask = gdi::BuildColorKeyMask(img, key);
        // A usable mask has both white and other pixels, so the white count must lie strictly
        // between zero and the pixel total. A wrong key colour would leave the mask all one
        // colour.
        const int n = CountKey(mask, 0xFFFFFF), all = img.width() * img.height();
        EXPECT_GT(n, 0) << "mask of " << k.id << " is empty";
        EXPECT_LT(n, all) << "mask of " << k.id << " is full";
    }
    // The compass directions are all different pictures.
    for (unsigned a = 247; a <= 255; ++a)
        for (unsigned b = a + 1; b <= 255; ++b)
            EXPECT_FALSE(skin::LoadSkinBitmap(a) == skin::LoadSkinBitmap(b)) << a << " " << b;
}

TEST(SkinArtTest, ContactSheetIsSaved)
{
    // Every picture on a grey sheet, small ones three times enlarged,
    // packed in rows.
    constexpr int kSheetWidth = 1300, kGap = 8;
    struct Placed {
        QImage img;
        QRect at;
    };
    std::vector<Placed> placed;
    int x = kGap, y = kGap, rowHeight = 0;
    // Packs from left to right and only records the places, because the sheet's height is not
    // known until the last row is finished.
    for (const skin::SkinArtEntry& e : skin::SkinArtTable()) {
        // A 96 px strip is drawn 288 px wide, a 180 px strip 360 px, and the 800 px background
        // keeps its size.
        const int scale = e.width > 400 ? 1 : e.width > 150 ? 2 : 3;
        const QSize size(e.width * scale, e.height * scale);
        // Starts a new row when the picture and its right gap no longer fit. The x > kGap test
        // stops a wide picture from leaving an empty row behind; the widest channel just fits,
        // with 8 + 1280 + 8 = 1296 of 1300.
        if (x + size.width() + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({e.icon ? skin::LoadSkinIcon(e.id) : skin::LoadSkinBitmap(e.id), QRect(QPoint(x, y), size)});
        x += size.width() + kGap;
        rowHeight = std::max(rowHeight, size.height());
    }
    QImage sheet(kSheetWidth, y + rowHeight + kGap, QImage::Format_RGB32);
    sheet.fill(qRgb(0x70, 0x70, 0x70));
    QPainter p(&sheet);
    for (const Placed& pl : placed) p.drawImage(pl.at, pl.img);
    // Painting is ended before the sheet is saved below.
    p.end();
    const QString dir = qEnvironmentVariable("VELKOR_ARTIFACTS", QDir::tempPath());
    EXPECT_TRUE(sheet.save(dir + QStringLiteral("/SkinArtContactSheet.png")));
}

TEST(SkinArtTest, SkinFilesReplaceTheArtOnlyWhenNamedExactlyAndComplete)
{
    // Taken as the reference for the cases below, each of which runs in its own fresh folder so
    // that no file carries over.
    const QImage builtIn = skin::LoadSkinBitmap(153);
    {
        WorkingFolder wd;
        wd.WriteBmp(QStringLiteral("UI/Play.bmp"), qRgb(10, 200, 30));
        const QImage img = skin::LoadSkinButtonBitmap(153);
        ASSERT_EQ(img.size(), QSize(180, 24));
        // The file has the same size as the built-in strip, so only the colour proves that it was
        // used.
        EXPECT_EQ(img.pixel(90, 12), qRgb(10, 200, 30));
        // Another id does not read that file.
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(149) == skin::LoadSkinBitmap(149));
    }
    {
        WorkingFolder wd;
        // First both folder and file are in the wrong case, then only the file name; neither may
        // replace the art.
        wd.WriteBmp(QStringLiteral("ui/play.bmp"), qRgb(10, 200, 30));
        wd.WriteBmp(QStringLiteral("UI/play.bmp"), qRgb(10, 200, 30));
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(153) == builtIn);
    }
    {
        WorkingFolder wd;
        wd.WriteBmp(QStringLiteral("UI/Play.bmp"), qRgb(10, 200, 30));
        QFile f(wd.Path(QStringLiteral("UI/Play.bmp")));
        // Half the file still holds the whole header, so the size fields look right while pixel
        // rows are missing.
        ASSERT_TRUE(f.resize(f.size() / 2));
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(153) == builtIn);
        // Not a bitmap at all.
        QFile g(wd.Path(QStringLiteral("UI/Stop.bmp")));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // The text begins with the bitmap signature but is far shorter than a header, so checking
        // the first two bytes is not enough.
        g.write("BM this is no picture");
        g.close();
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(149) == skin::LoadSkinBitmap(149));
    }
    {
        WorkingFolder wd;
        wd.WriteBmp(QStringLiteral("UI/bg.bmp"), qRgb(200, 20, 20), QSize(64, 48));
        // The background file serves any of the asked numbers, even 5, which has no built-in
        // picture, and keeps its own 64 x 48 size.
        for (unsigned id : {148u, 5u}) {
            const QImage bg = skin::LoadSkinBackground(id);
            ASSERT_EQ(bg.size(), QSize(64, 48)) << id;
            EXPECT_EQ(bg.pixel(3, 3), qRgb(200, 20, 20));
        }
        // Button strips never read the background file.
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(153) == builtIn);
    }
    // With the old folder current again the built-in art is back. This relies on the starting
    // folder having no UI/bg.bmp.
    EXPECT_EQ(skin::LoadSkinBackground(148).size(), QSize(800, 600));
    EXPECT_TRUE(skin::LoadSkinBackground(5).isNull());
}

namespace {

// A 58-byte bitmap: the 54-byte header with these fields, then one 4-byte
// row (a red pixel of 24 bits and its padding).
QByteArray SmallBmp(uint32_t width, uint32_t height, uint16_t bits)
{
    // Fields not set below stay zero, among them the compression field, where zero means plain
    // uncompressed rows.
    QByteArray b(58, '\0');
    // Bitmap headers are little-endian, so the lowest byte goes first: 58 is stored as 3A 00 00
    // 00.
    const auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;
    b[28] = char(bits & 0xFF);
    b[29] = char(bits >> 8);
    put32(34, 4);
    // A 24-bit pixel is stored as blue, green, red, so the third byte of the row is the red one.
    b[54 + 2] = char(0xFF);
    return b;
}

}  // namespace

TEST(SkinArtTest, SkinFilesWithHostileHeadersAreIgnored)
{
    // Width and height are signed in the file: 0x80000001 reads as -2147483647, where a negative
    // height means top-down rows, and 0x80000000 has no positive counterpart in 32 bits. Even at
    // one bit per pixel, a width of 0x7FFFFFFF needs rows of 256 MiB, against the 4 bytes present.
    struct Case {
        const char* what;
        uint32_t width;
        uint32_t height;
        uint16_t bits;
    };
    // Sizes whose rows would take far more than the file (and than any
    // file read): their row arithmetic must neither overflow nor let the
    // file pass as complete.
    const Case hostile[] = {
        {"largest sizes, largest bit count", 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF},
        {"largest sizes, 32 bits", 0x7FFFFFFF, 0x7FFFFFFF, 32},
        {"largest width, top-down rows", 0x7FFFFFFF, 0x80000001, 32},
        {"smallest height", 1, 0x80000000, 24},
        {"one row wider than the read cap", 0x7FFFFFFF, 1, 1},
        {"more rows than the read cap holds", 1, 0x7FFFFFFF, 1},
        {"negative width", 0x80000000, 1, 24},
        {"no bits", 1, 1, 0},
    };
    const QImage play = skin::LoadSkinBitmap(153), min = skin::LoadSkinBitmap(155);
    {
        // The same file with a true header is read.
        WorkingFolder wd;
        QDir().mkpath(QStringLiteral("UI"));
        QFile f(wd.Path(QStringLiteral("UI/Play.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Shows that the hand-made file itself is acceptable, so the refusals below come from the
        // changed header fields alone.
        f.write(SmallBmp(1, 1, 24));
        f.close();
        const QImage img = skin::LoadSkinButtonBitmap(153);
        ASSERT_EQ(img.size(), QSize(1, 1));
        EXPECT_EQ(img.pixel(0, 0), qRgb(0xFF, 0, 0));
    }
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.what);
        WorkingFolder wd;
        QDir().mkpath(QStringLiteral("UI"));
        for (const char* name : {"UI/Play.bmp", "UI/Min.bmp"}) {
            QFile f(wd.Path(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file is closed, and so fully written, when f leaves scope at the end of each
            // round, before the loader looks at it.
            f.write(SmallBmp(c.width, c.height, c.bits));
        }
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(153) == play);
        EXPECT_TRUE(skin::LoadSkinButtonBitmap(155) == min);
    }
}

TEST(SkinArtTest, SkinFileNamesFollowTheTable)
{
    const std::pair<unsigned, const char*> names[] = {{149, "UI/Stop.bmp"},
                                                      {151, "UI/Exit.bmp"},
                                                      {152, "UI/Pause.bmp"},
                                                      {153, "UI/Play.bmp"},
                                                      {154, "UI/Save.bmp"},
                                                      {155, "UI/Min.bmp"},
                                                      {159, "UI/Next.bmp"},
                                                      {160, "UI/Back.bmp"},
                                                      {161, "UI/ToolBox.bmp"},
                                                      {162, "UI/Open.bmp"},
                                                      {189, "UI/Delete.bmp"},
                                                      {1005, "UI/Snapshot.bmp"},
                                                      {274, ""},
                                                      {148, ""}};
    // The comparison is case-sensitive, which matters because the loader ignores files whose names
    // differ only in case.
    for (const auto& [id, name] : names) EXPECT_EQ(skin::SkinButtonFileName(id), QString::fromLatin1(name)) << id;
}
