// The skin pictures as the windows load them: the built-in art (drawn at
// build time, embedded as the ":/skin" resource) by bitmap or icon id, and
// the skin files of the "UI" folder under the working folder that replace
// it: the twelve button strips by name ("UI/Play.bmp" for 153, ...) and
// "UI/bg.bmp" for the window background. File names match exactly (case
// included); a missing, truncated or unreadable file is silently replaced
// by the built-in picture.
//
// Bitmaps come back in Format_RGB32, icons in Format_ARGB32; a null QImage
// means the id has no picture. Callable from any thread (the resource is
// registered once, thread-safely); the windows call it on the UI thread.
#pragma once

#include <QImage>
#include <QString>

namespace velkor::skin {

// The built-in bitmap with this id.
QImage LoadSkinBitmap(unsigned id);
// The built-in icon with this id (133 the application, 191 the volume).
QImage LoadSkinIcon(unsigned id);

// The skin file that replaces a button strip ("UI/Stop.bmp" for 149);
// empty for ids that have none.
QString SkinButtonFileName(unsigned id);
// A button strip: its skin file when that loads, else the built-in bitmap.
QImage LoadSkinButtonBitmap(unsigned id);
// A window background: "UI/bg.bmp" when it loads (whatever the id), else
// the built-in bitmap with this id.
QImage LoadSkinBackground(unsigned id);

// Reads a BMP file (at most its first 64 MiB); null when it is missing,
// not a BMP, shorter than its header says, or its header's sizes are more
// than such a file can hold.
QImage LoadBmpFile(const QString& path);

}  // namespace velkor::skin
