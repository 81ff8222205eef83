// Where a picture surface is drawn into its window: the fitting of the
// destination by resolution class, the channel band, the source rectangle
// and the full-screen variants. Pure integer geometry (C division).
#pragma once

#include <cstdint>

#include "platform/Surface.h"

// Resolution classes of a decoded picture (not the card's resolution codes).
enum VideoResolutionClass : uint8_t {
    VRC_OTHER = 0,
    VRC_640x480 = 1,
    VRC_1280x720 = 2,
    VRC_1280x480 = 3,
    VRC_720x480 = 4,
    VRC_720x576 = 5,
    VRC_640x390 = 6,
    VRC_640x360 = 7,
    VRC_1440x240 = 8,
};

uint8_t ResolutionClassOf(int width, int height);

// Channel modes: 0 both halves, 1 channel 1, 2 channel 2.
struct BltRemembered {
    uint8_t resolutionClass = 0;
    uint32_t channelMode = 0;
    uint8_t displayFlag = 1;
};

struct BltInput {
    velkor::VRect client;  // the window's client area, screen coordinates
    int screenWidth = 0;
    int screenHeight = 0;
    bool windowSaysFullScreen = false;
    bool displayFlag = false;
    velkor::VRect picture;  // the picture rectangle on entry
    uint8_t resolutionClass = 0;
    uint32_t channelMode = 0;
};

struct BltPlan {
    velkor::VRect source;       // also written back into the picture rectangle
    velkor::VRect destination;  // screen coordinates
    bool fullScreen = false;
    int clears = 0;  // times the window is cleared before the blit
};

// Updates the remembered class, channel mode and display flag as the blit does.
BltPlan PlanBlt(const BltInput& in, BltRemembered& remembered);
