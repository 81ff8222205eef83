/*
 * Shows the file and folder dialogs modally, converting between UTF-8 std::string and QString on
 * the way; *path is written only when the answer is true.
 */
#include "ui/widgets/QtToolBoxChooser.h"

#include <QFileDialog>

#include "ui/widgets/QtToolBoxMessages.h"

bool QtToolBoxChooser::OpenFile(const std::string& title, const std::string& filter, const std::string& defaultSuffix,
                                std::string* path)
{
    QFileDialog dialog(nullptr, QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The filter string holds its entries separated by two semicolons: "A (*.a);;B (*.b)" becomes
    // two choices.
    dialog.setNameFilters(QString::fromStdString(filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool QtToolBoxChooser::ChooseFolder(const std::string& title, const std::string& start, std::string* path)
{
    // m_toolBox turns null when the ToolBox is deleted, and WindowFor then gives no owner instead
    // of a dangling one.
    const QString folder = QFileDialog::getExistingDirectory(
        QtToolBoxMessages::WindowFor(m_toolBox), QString::fromStdString(title), QString::fromStdString(start));
    if (folder.isEmpty()) return false;
    *path = folder.toStdString();
    return true;
}
