/*
 * Looks an id up by linear search and hands back the shared template, not a copy.
 */
#include "ui/logic/DlgTemplates.h"

#include "ui/logic/FormatDlgTemplate.h"
#include "ui/logic/SourcegetDlgTemplate.h"

const DlgTemplate* FindDlgTemplate(int id)
{
    for (const DlgTemplate* dialog : {&kSourcegetDlgTemplate, &kFormatDlgTemplate})
        if (dialog->id == id) return dialog;
    return nullptr;
}
