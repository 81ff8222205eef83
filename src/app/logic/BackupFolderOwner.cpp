#include "app/logic/BackupFolderOwner.h"

#include <filesystem>

#include "app/logic/MainController.h"
#include "ui/logic/ProfileFile.h"

SourceState& BackupFolderOwner::Source() { return m_controller.m_source; }

void BackupFolderOwner::CheckBackupFolder()
{
    ProfileFile settings(ProfileFile::DefaultPath());
    std::string folder = settings.GetString("FolderPath", "Path", "", 261);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) folder.clear();
    m_controller.m_strBackupFolder = folder;
}
