// The ToolBox's message boxes as QMessageBox: the text, one icon and the
// caption the logic gives, OK or Yes/No with No as the default. A box stands
// over the ToolBox while it is shown, and over the window the ToolBox
// belongs to (the main window) while it is not: the main window keeps a
// ToolBox it never shows for its password checks and backup-folder choice.
// UI thread; the ToolBox is not owned.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/logic/ToolBoxMessages.h"

class QtToolBoxMessages : public ToolBoxMessages {
public:
    explicit QtToolBoxMessages(QWidget* toolBox) : m_toolBox(toolBox) {}
    Answer Show(int textId, const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;

    // The window the ToolBox's boxes and browsers stand over: the ToolBox
    // while shown, else the window of its parent (null: none, the screen).
    static QWidget* WindowFor(QWidget* toolBox);

private:
    QPointer<QWidget> m_toolBox;
};
