/*
 * Runs each prompt as a modal dialog and returns once the user has answered. The two choosers
 * write *path only when something was chosen, so after a false answer the caller's earlier value
 * still stands.
 */
#include "ui/widgets/QtSourcegetPrompts.h"

#include <QFileDialog>
#include <QGuiApplication>

#include "ui/widgets/CentredMessageBox.h"

void QtSourcegetPrompts::ShowMessage(QWidget* parent, const QString& text, Icon icon)
{
    // Every icon other than Warning is shown as Information.
    CentredMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information,
                          QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtSourcegetPrompts::ChooseFile(QWidget* parent, QString* path)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), QString(), QLatin1String(kAviFilter));
    // Qt reports a cancelled dialog as an empty name.
    if (chosen.isEmpty()) return false;
    *path = chosen;
    return true;
}

bool QtSourcegetPrompts::ChooseFolder(QWidget* parent, const QString& title, const QString& start, QString* path)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    if (chosen.isEmpty()) return false;
    *path = chosen;
    return true;
}
