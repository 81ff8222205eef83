// The ToolBox's message boxes as QMessageBox: the text, one icon, OK or
// Yes/No with No as the default, over the ToolBox window. UI thread; the
// parent window is not owned.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/logic/ToolBoxMessages.h"

class QtToolBoxMessages : public ToolBoxMessages {
public:
    explicit QtToolBoxMessages(QWidget* parent) : m_parent(parent) {}
    Answer Show(int textId, const std::string& text, Icon icon, Buttons buttons) override;

private:
    QPointer<QWidget> m_parent;
};
