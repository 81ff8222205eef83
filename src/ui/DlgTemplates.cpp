/*
 * Looks up a dialog template by its id; null when none matches.
 */
#include "ui/DlgTemplates.h"

#include "ui/SourcegetDlgTemplate.h"

const DlgTemplate* FindDlgTemplate(int id)
{
    for (const DlgTemplate* dialog : {&kSourcegetDlgTemplate})
        if (dialog->id == id) return dialog;
    return nullptr;
}
