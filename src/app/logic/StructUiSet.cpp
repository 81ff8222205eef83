// The compiled-in values of the layout records.
#include "app/logic/StructUiSet.h"

// Supplies the constant start values of the layout: the view size of each mode, the settings
// record and the column widths, all filled by position, so the values must keep the order of the
// header's fields.
const LayoutModeSize LayoutModeSizes[3] = {{1280, 720}, {848, 480}, {640, 360}};

// Colours are 0x00BBGGRR: 0x3F1B16 is blue 0x3F, green 0x1B, red 0x16.
const STRUCT_UI_SET kCompiledUiSet = {
    1,
    0,
    1,
    1,
    1,
    {0, 0, 936, 752},
    {8, 38, 848, 480},
    11,
    {8, 526, 200, 100},
    {800, 8, 320, 240},
    {8, 526, 848, 54},
    {170, 12, 36, 24},
    {658, 10, 27, 27},
    {0x3F1B16, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000000, 0x3F1B16, 0xFFFFFF, 0x000000,
     0xFFFFFF, 0x000000, 0xCCFFFF, 0x000000, 0xCCCCFF, 0x000000, 0x281414},
    {850, 1},
    {876, 1},
    {{154, 720},
     {744, 720},
     {792, 720},
     {816, 720},
     {896, 720},
     {872, 720},
     {848, 720},
     {710, 19},
     {710, 19},
     {768, 720},
     {720, 720},
     {720, 720},
     {0, 0},
     {0, 0},
     {0, 0},
     {0, 0}},
};

const LayoutColumnWidths kCompiledColumnWidths = {
    {180, 80, 172, 120, 120},
    {50, 50, 130, 70, 80},
    {0, 0, 0, 0, 0},
};
