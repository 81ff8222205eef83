#include "ui/widgets/QtToolBoxMessages.h"

#include <QMessageBox>

ToolBoxMessages::Answer QtToolBoxMessages::Show(int, const std::string& text, Icon icon, Buttons buttons)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(m_parent ? m_parent->windowTitle() : QString());
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == Icon::Information ? QMessageBox::Information
                                          : (icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Critical));
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The ToolBox is disabled during its speed test; its boxes are not.
    box.setEnabled(true);
    const int answer = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
