/*
 * Reads the stored backup folder, checks it on disk and hands the outcome to the group operations.
 */
#include "app/logic/BackupFolderOwner.h"

#include <filesystem>

#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SettingsSchema.h"

SourceState& BackupFolderOwner::Source() { return m_controller.Source(); }

void BackupFolderOwner::CheckBackupFolder() { RefreshBackupFolder(m_controller, m_settings); }

void BackupFolderOwner::RefreshBackupFolder(MainController& controller, const ProfileFile& settings)
{
    std::string folder = settings.GetString(SettingsSchema::kBackupFolder);
    std::error_code error;
    // This overload reports failure through the error code instead of throwing, so a path that
    // cannot be examined also ends up empty.
    if (!std::filesystem::is_directory(folder, error)) folder.clear();
    controller.GroupOps().SetBackupFolder(folder);
}
