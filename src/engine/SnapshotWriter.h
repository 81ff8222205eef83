// The snapshot of one frame into a JPEG file, in two steps under one name:
// first a copy of the picture on the drawing surface, then the recorded
// frame itself, which replaces the copy. Frames recorded as two fields are
// decoded, stamped with the date, scaled to twice their height and encoded
// again; with one channel chosen the half is cut and encoded again; other
// frames are written as recorded (with an EXIF GPS block unless the GPS
// state is invalid or clear). Each step writes a temporary file in the same
// folder and renames it (ReplacingFile), so a failed second step leaves the
// first file, and a first step that fails leaves an earlier file of the
// name as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/FrameRecord.h"
#include "platform/Surface.h"

class SnapshotWriter {
public:
    enum Result { kNothing = 0, kScreenCopy = 1, kRecordedFrame = 2 };

    struct View {
        int channelMode = 0;        // 0 whole frame, 1 left half, 2 right half
        uint32_t pictureWidth = 0;  // the drawing surface's picture size
        uint32_t pictureHeight = 0;
    };

    // The path, with ".jpg" appended unless the file's own name (after the
    // last '/') ends in ".jpg", in any case, after at least one character.
    static std::string FileNameFor(const std::string& path);
    static bool IsFieldFrame(int cx, int cy) { return cx == 1440 && (cy == 240 || cy == 288); }

    // OnSnapShoting: cx, cy are the decoded picture's size. outName gets the
    // file name. Which step's picture the file holds at the end; with
    // kNothing outError gets the system's error number of the failed write
    // (0 when no write was tried or it failed without one).
    static Result Write(const velkor::Surface* surface, const _frame_t& frame, const std::string& path, int cx, int cy,
                        const View& view, std::string* outName, int* outError = nullptr);

    // The surface region (clipped; outside is black) as a JPEG picture.
    static bool EncodeRegionJpeg(const velkor::Surface& surface, int x, int y, int width, int height,
                                 std::vector<uint8_t>* out);
    // Writes a temporary file beside path and renames it into place.
    static bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size, int* error = nullptr);
};
