// The count of the pictures that the video displays have put on the screen,
// for measuring the player from outside (bench/WindowBenchmark). Off unless
// the environment variable VELKOR_PICTURE_COUNTER names a file: the count is
// then kept as a 64-bit number in that file's first 8 bytes, mapped shared,
// so that another process can read it while the player runs. Nothing else
// of the player reads it.
//
// UI thread (the displays' paints); the file is made on the first call and
// stays mapped for the rest of the process.
#pragma once

class ShownPictureCounter {
public:
    // One more picture painted by a display.
    static void PictureShown();
};
