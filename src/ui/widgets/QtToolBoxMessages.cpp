/*
 * Builds one modal message box per call, picks the window it belongs to and turns the button
 * pressed into an Answer.
 */
#include "ui/widgets/QtToolBoxMessages.h"

#include <QGuiApplication>

#include "ui/widgets/CentredMessageBox.h"

QWidget* QtToolBoxMessages::WindowFor(QWidget* toolBox)
{
    if (toolBox == nullptr) return nullptr;
    if (toolBox->isVisible()) return toolBox;
    QWidget* owner = toolBox->parentWidget();
    // A hidden ToolBox can't carry a box visibly, so the top-level window of its parent does;
    // without a parent the box has no owner.
    return owner ? owner->window() : nullptr;
}

ToolBoxMessages::Answer QtToolBoxMessages::Show(int, const std::string& text, const std::string& caption, Icon icon,
                                                Buttons buttons)
{
    QWidget* over = WindowFor(m_toolBox);
    CentredMessageBox box(over);
    if (!caption.empty())
        box.setWindowTitle(QString::fromStdString(caption));
    else
        box.setWindowTitle(over ? over->windowTitle() : QGuiApplication::applicationDisplayName());
    box.setText(QString::fromStdString(text));
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // No is the default, so pressing Enter by habit doesn't agree to anything.
        box.setDefaultButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The ToolBox is disabled during its speed test; its boxes are not.
    box.setEnabled(true);
    const int answer = box.exec();
    // A box with only OK answers Ok however it was closed.
    if (buttons == Buttons::Ok) return Answer::Ok;
    // Closing a question without choosing counts as No.
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
