#include "ui/DlgTemplates.h"

#include "ui/FormatDlgTemplate.h"
#include "ui/SourcegetDlgTemplate.h"

const DlgTemplate* FindDlgTemplate(int id)
{
    for (const DlgTemplate* dialog : {&kSourcegetDlgTemplate, &kFormatDlgTemplate})
        if (dialog->id == id) return dialog;
    return nullptr;
}
