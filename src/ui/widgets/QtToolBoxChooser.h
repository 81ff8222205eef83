// The ToolBox's choosers as Qt file dialogs: an open-file dialog for an
// existing file with name filters and a default suffix (no owner window),
// and a folder browser over the ToolBox that starts at the stored folder.
// UI thread; the parent is not owned.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/logic/ToolBoxChooser.h"

class QtToolBoxChooser : public ToolBoxChooser {
public:
    explicit QtToolBoxChooser(QWidget* parent) : m_parent(parent) {}
    bool OpenFile(const std::string& title, const std::string& filter, const std::string& defaultSuffix,
                  std::string* path) override;
    bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) override;

private:
    QPointer<QWidget> m_parent;
};
