// Template 207, the ToolBox dialog. The opening hides most of its groups,
// moves the map, speed-test and language groups into the bottom row and
// sizes the window to 705 x 290 pixels, so the template's own size and the
// places of the hidden and moved controls only show through the sizes they
// keep.
#pragma once

#include "ui/logic/DlgTemplate.h"

constexpr int kFormatDlgTemplateId = 207;

extern const DlgTemplate kFormatDlgTemplate;
