// The build-time skin art generator: draws every picture of the skin art
// table into the output folder given as its one argument and writes the
// resource list (skinart.qrc) beside them. Single-threaded; run by the
// build of src/ui, never shipped.
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTextStream>

#include <cstdio>

#include "ui/widgets/SkinArtPainter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out + QStringLiteral("/bmp")) || !QDir().mkpath(out + QStringLiteral("/icon"))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QString qrc;
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/skin\">\n";
    for (const velkor::skin::SkinArtEntry& e : velkor::skin::SkinArtTable()) {
        const QImage image = velkor::skin::PaintSkinArt(e);
        const QString name = velkor::skin::SkinArtFileName(e);
        QImageWriter writer(out + QLatin1Char('/') + name, e.icon ? "png" : "bmp");
        if (image.size() != QSize(e.width, e.height) || !writer.write(image)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        list << "    <file>" << name << "</file>\n";
    }
    list << "  </qresource>\n</RCC>\n";
    list.flush();
    QFile file(out + QStringLiteral("/skinart.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(qrc.toUtf8()) != qrc.toUtf8().size()) {
        std::fprintf(stderr, "cannot write skinart.qrc\n");
        return 1;
    }
    return 0;
}
