// The source choice dialog's prompts as Qt shows them: QMessageBox, and
// QFileDialog for AVI files (".avi" in any case) and for folders (no
// new-folder button). UI thread; holds nothing.
#pragma once

#include "ui/widgets/SourcegetPrompts.h"

class QtSourcegetPrompts : public SourcegetPrompts {
public:
    // The filter of the file browser.
    static constexpr const char* kAviFilter = "Files(*.avi) (*.avi *.AVI)";

    void ShowMessage(QWidget* parent, const QString& text, Icon icon) override;
    bool ChooseFile(QWidget* parent, QString* path) override;
    bool ChooseFolder(QWidget* parent, const QString& title, const QString& start, QString* path) override;
};
