// The program's dialog templates by id. Constant data.
#pragma once

#include "ui/logic/DlgTemplate.h"

// The template of that id, or nullptr.
const DlgTemplate* FindDlgTemplate(int id);
