// The skin picture loader; see SkinArt.h.
#include "ui/widgets/SkinArt.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "ui/widgets/SkinArtPainter.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitSkinArtResource() { Q_INIT_RESOURCE(skinart); }

namespace {

void RegisterSkinArtResource()
{
    static std::once_flag once;
    std::call_once(once, InitSkinArtResource);
}

uint32_t Le32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}

// The most a skin file is read of.
constexpr int64_t kSkinFileCap = 64 * 1024 * 1024;
// The largest bit count a bitmap's pixels have.
constexpr int kMaxBitCount = 32;

// True when an uncompressed bitmap holds every row its header announces
// (compressed ones are left to the reader). The header's width, height and
// bit count are bounded first by what a file of the read cap can hold, so
// the row arithmetic below stays small.
bool BmpComplete(const QByteArray& b)
{
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t offBits = Le32(b, 10);
    const uint32_t headerSize = Le32(b, 14);
    if (headerSize < 40) return true;  // old core header: let the reader judge
    const int64_t width = int32_t(Le32(b, 18));
    const int64_t height = std::llabs(int64_t(int32_t(Le32(b, 22))));
    const int bits = uint8_t(b[28]) | (uint8_t(b[29]) << 8);
    const uint32_t compression = Le32(b, 30);
    if (compression != 0 && compression != 3) return true;
    if (width <= 0 || height <= 0 || bits <= 0 || bits > kMaxBitCount) return false;
    // A row of one-bit pixels takes at least width / 8 bytes, and every row
    // at least 4.
    if (width > kSkinFileCap * 8 || height > kSkinFileCap / 4) return false;
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (stride > kSkinFileCap) return false;
    return int64_t(offBits) + stride * height <= int64_t(b.size());
}

}  // namespace

namespace velkor::skin {

QImage LoadSkinBitmap(unsigned id)
{
    const SkinArtEntry* e = FindSkinArt(id, false);
    if (e == nullptr) return QImage();
    RegisterSkinArtResource();
    QImage image(QStringLiteral(":/skin/") + SkinArtFileName(*e), "BMP");
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QImage LoadSkinIcon(unsigned id)
{
    const SkinArtEntry* e = FindSkinArt(id, true);
    if (e == nullptr) return QImage();
    RegisterSkinArtResource();
    QImage image(QStringLiteral(":/skin/") + SkinArtFileName(*e), "PNG");
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

QString SkinButtonFileName(unsigned id)
{
    const char* name = nullptr;
    switch (id) {
    case 149:
        name = "Stop";
        break;
    case 151:
        name = "Exit";
        break;
    case 152:
        name = "Pause";
        break;
    case 153:
        name = "Play";
        break;
    case 154:
        name = "Save";
        break;
    case 155:
        name = "Min";
        break;
    case 159:
        name = "Next";
        break;
    case 160:
        name = "Back";
        break;
    case 161:
        name = "ToolBox";
        break;
    case 162:
        name = "Open";
        break;
    case 189:
        name = "Delete";
        break;
    case 1005:
        name = "Snapshot";
        break;
    default:
        return QString();
    }
    return QStringLiteral("UI/%1.bmp").arg(QLatin1String(name));
}

QImage LoadSkinButtonBitmap(unsigned id)
{
    const QString file = SkinButtonFileName(id);
    if (!file.isEmpty()) {
        QImage image = LoadBmpFile(QDir::current().filePath(file));
        if (!image.isNull()) return image;
    }
    return LoadSkinBitmap(id);
}

QImage LoadSkinBackground(unsigned id)
{
    QImage image = LoadBmpFile(QDir::current().filePath(QStringLiteral("UI/bg.bmp")));
    if (!image.isNull()) return image;
    return LoadSkinBitmap(id);
}

QImage LoadBmpFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QImage();
    const QByteArray bytes = file.read(kSkinFileCap);
    if (!BmpComplete(bytes)) return QImage();
    QImage image = QImage::fromData(bytes, "BMP");
    if (image.isNull()) return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace velkor::skin
