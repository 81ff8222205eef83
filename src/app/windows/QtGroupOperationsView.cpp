/*
 * Carries out row, progress and dialog requests on the main window's controls. Each call looks its
 * control up afresh through the m_control callback and keeps no widget pointer between calls. A
 * missing control, or one of another type, makes a read answer zero, false or empty text and a
 * write do nothing. The two dialog calls build their objects on the stack for that one call.
 */
#include "app/windows/QtGroupOperationsView.h"

#include <QTreeWidget>

#include <memory>

#include "app/logic/BackupFolderOwner.h"
#include "app/windows/CBackUpDlg.h"
#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/logic/ProfileFile.h"

QtGroupOperationsView::QtGroupOperationsView(QWidget* window, MainController& controller,
                                             std::function<QWidget*(int)> control)
    : m_window(window), m_controller(controller), m_control(std::move(control))
{
}

// The cast gives null both for no control and for one that is not a tree widget, so callers need a
// single test.
QTreeWidget* QtGroupOperationsView::List() const { return qobject_cast<QTreeWidget*>(m_control(MainCtl::List)); }

int QtGroupOperationsView::ListRowCount() const
{
    QTreeWidget* list = List();
    return list ? list->topLevelItemCount() : 0;
}

bool QtGroupOperationsView::IsListRowChecked(int row) const
{
    QTreeWidget* list = List();
    // topLevelItem answers null for a row out of range, such as row 5 of a 3-row list, which then
    // reads as unchecked.
    const QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void QtGroupOperationsView::SetListRowChecked(int row, bool checked)
{
    QTreeWidget* list = List();
    if (QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

std::string QtGroupOperationsView::ListRowText(int row) const
{
    QTreeWidget* list = List();
    const QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
    return item ? item->text(0).toStdString() : std::string();
}

void QtGroupOperationsView::SetListRowText(int row, const std::string& text)
{
    QTreeWidget* list = List();
    if (QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr)
        item->setText(0, QString::fromStdString(text));
}

void QtGroupOperationsView::SetListRowImage(int row, int image)
{
    // Row images need CColorListCtrl's own SetItemImage, so a plain tree widget is left as it is.
    auto* list = qobject_cast<CColorListCtrl*>(List());
    if (list != nullptr) list->SetItemImage(list->topLevelItem(row), 0, image);
}

void QtGroupOperationsView::ShowProgress(bool show)
{
    if (QWidget* bar = m_control(MainCtl::Progress)) bar->setVisible(show);
}

void QtGroupOperationsView::SetProgressPos(int position)
{
    if (auto* bar = qobject_cast<CTextProgressCtrl*>(m_control(MainCtl::Progress))) bar->SetPos(position);
}

void QtGroupOperationsView::SelectBackupFolder()
{
    // The browser stores the folder in the window's settings file, and the
    // window's folder is refreshed from that same file.
    std::unique_ptr<ProfileFile> fallback;
    // The fallback file is made only when no settings were set. It is declared before the owner
    // and the ToolBox, which both get the file, so it is destroyed after them.
    if (m_settings == nullptr) fallback = std::make_unique<ProfileFile>(ProfileFile::DefaultPath());
    ProfileFile& settings = m_settings ? *m_settings : *fallback;
    BackupFolderOwner owner(m_controller, settings);
    CFormatDlg::Services services;
    services.settings = &settings;
    CFormatDlg toolBox(owner, m_window, services);
    toolBox.SelectBackupFolder();
}

void QtGroupOperationsView::RunBackupDialog()
{
    // The dialog works on the controller's own group operations object, not on a copy made here,
    // and is destroyed when DoModal returns.
    CBackUpDlg dialog(m_controller.GroupOps(), m_window);
    dialog.DoModal();
}
