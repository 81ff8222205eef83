/*
 * Works out which part of a picture is drawn and where it lands in the window or on the full
 * screen. PlanBlt first fits the client rectangle to the shape of the resolution class, narrows it
 * for channel modes 1 and 2, then chooses the source, and last applies the full-screen rules,
 * which can replace both rectangles. The caller's BltRemembered carries the last class, mode and
 * display flag between calls, so that a change adds to the plan's clears.
 */
#include "engine/BltPlacement.h"

using velkor::VRect;

// Only exact sizes match; any other size gives class 0, which PlanBlt leaves unfitted in a window.
uint8_t ResolutionClassOf(int width, int height)
{
    struct Row {
        int w, h;
        uint8_t cls;
    };
    static const Row rows[] = {{640, 480, 1}, {1280, 720, 2}, {1280, 480, 3}, {720, 480, 4},
                               {720, 576, 5}, {640, 390, 6},  {640, 360, 7},  {1440, 240, 8}};
    for (const Row& r : rows)
        if (r.w == width && r.h == height) return r.cls;
    return 0;
}

namespace {

// Leaves a band 2n wide around the middle, one more for odd w: w = 1000 and n = 315 move each side
// in by 185, leaving 630.
void CentreColumns(VRect& d, int w, int n)
{
    d.left += w / 2 - n;
    d.right += n - w / 2;
}

void CentreRows(VRect& d, int h, int n)
{
    d.top += h / 2 - n;
    d.bottom += n - h / 2;
}

void Trim(VRect& d, int e)
{
    d.left += e;
    d.right -= e;
}

// Classes 1, 6 and 7: one trim inside the nominal size; wider windows get a
// band of `columns`, taller ones a band of `rows`.
void FitBanded(VRect& d, int w, int h, int nomW, int nomH, int e, int columns, int rows)
{
    if (w <= nomW && h <= nomH) {
        Trim(d, e);
        return;
    }
    if (w > nomW) {
        if (h < nomH)
            Trim(d, e);
        else
            CentreColumns(d, w, columns);
    }
    if (h > nomH) CentreRows(d, h, rows);
}

// Classes 4 and 5.
void FitLetterbox(VRect& d, int w, int h, int nomW, int nomH, int e, int v, int columns, bool shift5)
{
    // A positive e cuts the sides of a window that is too wide, otherwise v cuts top and bottom.
    // In class 4, 700x400 gives e = 50 and a width of 600; 600x480 gives e = -60 and v = 40, so a
    // height of 400.
    if (w <= nomW && h <= nomH) {
        if (e <= 0) {
            if (v > 0) {
                d.top += v;
                d.bottom -= v;
            }
        } else {
            Trim(d, e);
        }
        if (shift5) {
            d.left += 5;
            d.right += 5;
        }
        return;
    }
    // Here h must exceed nomH, since the first test failed, so only the rows are cut, to a band of
    // 480.
    if (w <= nomW) {
        CentreRows(d, h, 240);
        return;
    }
    if (h < nomH)
        Trim(d, e);
    else
        CentreColumns(d, w, columns);
    if (h > nomH) CentreRows(d, h, 240);
}

}  // namespace

BltPlan PlanBlt(const BltInput& in, BltRemembered& remembered)
{
    BltPlan plan;
    VRect d = in.client;
    const int sw = in.screenWidth, sh = in.screenHeight;
    // A client area exactly 4 pixels short of the screen in both directions also counts as full
    // screen, such as 1916x1076 on 1920x1080.
    plan.fullScreen = in.windowSaysFullScreen || (d.Width() + 4 == sw && d.Height() + 4 == sh);
    const uint8_t cls = in.resolutionClass;
    const uint32_t mode = in.channelMode;

    if (cls != remembered.resolutionClass || mode != remembered.channelMode) {
        remembered.resolutionClass = cls;
        remembered.channelMode = mode;
        ++plan.clears;
    }

    if (!plan.fullScreen) {
        const int w = d.Width(), h = d.Height();
        switch (cls) {
        case 1:
            FitBanded(d, w, h, 640, 480, (w - h / 3 * 4) / 2, 315, 240);
            break;
        case 2: {
            // Dividing before multiplying rounds down to whole steps of 16: h = 500 gives 55 * 16
            // = 880, not 888. Swapping the order would shift the edges.
            const int e = (w - h / 9 * 16) / 2;
            if (e > 0) {
                Trim(d, e);
            } else {
                const int v = (h - w / 16 * 9) / 2;
                if (v > 0) {
                    d.top += v;
                    d.bottom -= v;
                }
            }
            break;
        }
        case 4:
            FitLetterbox(d, w, h, 720, 480, (w - h / 2 * 3) / 2, (h - w / 3 * 2) / 2, 360, true);
            break;
        case 5:
            FitLetterbox(d, w, h, 720, 576, (w - h / 4 * 5) / 2, (h - w / 5 * 4) / 2, 315, false);
            break;
        case 6:
            FitBanded(d, w, h, 640, 390, (w - h / 9 * 16) / 2, 320, 195);
            break;
        case 7:
            FitBanded(d, w, h, 640, 360, (w - h / 9 * 16) / 2, 320, 180);
            break;
        default:
            break;
        }
    }

    // Runs on the rectangle already fitted above, and in full screen too. It trims towards 4:3 but
    // leaves 3 extra pixels on each side: 880x480 gives e = 120, a trim of 117 and a width of 646.
    if (mode == 1 || mode == 2) {
        const int e = (d.Width() - d.Height() / 3 * 4) / 2;
        d.left += e - 3;
        d.right -= e - 3;
    }

    // Source rectangle.
    const int W = in.picture.Width();
    const int H = cls == 8 ? 240 : in.picture.Height();
    VRect s;
    // Above 1280x720 the source is the whole picture or its half. Below that, outside modes 1 and
    // 2, it takes the destination's size, so pixels map one to one before the full-screen rules.
    if (d.Height() > 720 || d.Width() > 1280) {
        if (mode == 1)
            s = {0, 0, W / 2, H};
        else if (mode == 2)
            s = {W / 2, 0, W, H};
        else
            s = in.picture;
    } else {
        if (mode == 1)
            s = {0, 0, W / 2 - 1, H};
        else if (mode == 2)
            s = {W / 2, 0, W, H};
        else
            s = {0, 0, d.Width(), cls == 8 ? 240 : d.Height()};
    }

    if (plan.fullScreen) {
        if (sw < s.right || sh < s.bottom) {
            s.right = sw;
            s.bottom = sh;
        }
        if ((mode == 1 || mode == 2) && sw == 1024 && sh == 768) {
            if (in.displayFlag) {
                if (mode == 1) {
                    s.right = 512;
                    s.bottom = 768;
                } else {
                    s.left = 512;
                    s.right = 1024;
                    s.bottom = 768;
                }
            } else {
                if (mode == 1) {
                    s.right = 510;
                    s.bottom = 384;
                } else {
                    s.left = 510;
                    s.right = 1020;
                    s.bottom = 384;
                }
            }
        }
        const uint8_t display = in.displayFlag ? 1 : 0;
        // The flag is compared only in full screen, so a change made while windowed is noticed at
        // the next full-screen call.
        if (display != remembered.displayFlag) {
            remembered.displayFlag = display;
            ++plan.clears;
        }
        if (!in.displayFlag) {
            // g is the height the picture needs at full screen width, and m the bar on each side
            // at full screen height. Class 2 on 1280x1024 gives m = -264 and g = 720, so the
            // shared step below cuts 152 rows from top and bottom.
            int g = sw / 4 * 3;
            int m = 0;
            bool adjust = true;
            bool done = false;
            if (cls == 1) {
                m = (sw - sh / 3 * 4) / 2;
            } else if (cls == 2) {
                m = (sw - sh / 9 * 16) / 2;
                g = sw / 16 * 9;
            } else if ((cls == 3 || cls == 8) && (mode == 1 || mode == 2)) {
                // Starts again from the whole screen, dropping the channel trim made earlier; done
                // then keeps the shared step from trimming a second time.
                d = {0, 0, sw, sh};
                const int m2 = (sw - sh / 3 * 4) / 2;
                if (m2 > 0) {
                    d.left = m2;
                    d.right = sw - m2;
                }
                const int l = (sh - g) / 2;
                if (l > 0) {
                    d.top = l;
                    d.bottom = sh - l;
                }
                done = true;
            } else if (cls == 3 || cls == 8) {
                if (sw == 1024 && sh == 768) {
                    // The 8:3 band for this screen: 1024 / 8 * 3 = 384 rows, with 192 left above
                    // and below.
                    d = {0, 192, 1024, 576};
                    done = true;
                } else {
                    m = (sw - sh / 3 * 8) / 2;
                    g = sw / 8 * 3;
                }
            } else {
                // The remaining classes keep the rectangle they have so far.
                adjust = false;
            }
            if (!done && adjust) {
                // The amounts come from the screen size but are applied to d, so any channel trim
                // already made stays in effect.
                if (m > 0) {
                    d.left += m;
                    d.right -= m;
                } else {
                    const int l = (sh - g) / 2;
                    if (l > 0) {
                        d.top += l;
                        d.bottom -= l;
                    }
                }
            }
        }
    }
    plan.source = s;
    plan.destination = d;
    return plan;
}
