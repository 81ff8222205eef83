// Template 102, the main window: its size and its controls in the order the
// window creates them. The window's set-up lays itself out from it at 96
// dots per inch before the skin layout places every control where its
// layout mode wants it, so the rectangles here only have to be sensible
// starting places. Plain constant data, usable from any thread.
#pragma once

#include "ui/logic/DlgTemplate.h"

constexpr int kMainDlgTemplateId = 102;

// The template's own id for statics nobody addresses (the volume icon).
constexpr int kMainDlgStaticId = -1;

extern const DlgTemplate kMainDlgTemplate;
