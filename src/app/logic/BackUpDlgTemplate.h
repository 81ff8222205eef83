// Template 186, the backup dialog, as a table for the re-layout: the caption
// line, the file list, SaveAll, the size text and the command button in the
// skin's look, then the controls the dialog keeps hidden. Plain constant
// data.
#pragma once

#include "ui/logic/DlgTemplate.h"

constexpr int kBackUpDlgTemplateId = 186;

extern const DlgTemplate kBackUpDlgTemplate;
