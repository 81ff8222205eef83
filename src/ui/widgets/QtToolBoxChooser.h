// The ToolBox's choosers as Qt file dialogs: an open-file dialog for an
// existing file with name filters and a default suffix (no owner window),
// and a folder browser that starts at the stored folder, over the ToolBox
// while it is shown and over the main window when the main window runs it on
// a ToolBox it never shows. UI thread; the ToolBox is not owned.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/logic/ToolBoxChooser.h"

class QtToolBoxChooser : public ToolBoxChooser {
public:
    explicit QtToolBoxChooser(QWidget* toolBox) : m_toolBox(toolBox) {}
    bool OpenFile(const std::string& title, const std::string& filter, const std::string& defaultSuffix,
                  std::string* path) override;
    bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) override;

private:
    QPointer<QWidget> m_toolBox;
};
