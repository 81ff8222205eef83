// The settings file "Default_Folder.ini": "[section]" headers and
// "key=value" lines, read and written with the private-profile rules of the
// windows that keep their settings there.
//
// Reads: section and key names match in any ASCII case, with the blanks
// around names and values dropped; the first matching section and key win;
// one pair of matching quotes around a value is dropped; lines beginning
// with ';' are comments. A missing file, section or key gives the default.
// Texts are UTF-8; a UTF-8 byte-order mark is skipped.
//
// Writes: every other line of the file stays byte for byte. The new text goes
// to a temporary file beside the settings file (its path plus ".tmp"), which
// then replaces it by a rename; a write that fails anywhere answers false and
// leaves the old file as it was. A name or value holding a line break is
// refused (it would change the file's other lines).
//
// Every call reads the file anew; nothing is cached. The object is used on
// the UI thread; it owns only its path. The file operations are virtual so
// that tests can make one of them fail.
#pragma once

#include <string>
#include <string_view>

#include "ui/logic/SettingsSchema.h"

class ProfileFile {
public:
    // The settings file's name.
    static constexpr const char* kFileName = SettingsSchema::kFileName;

    explicit ProfileFile(std::string path);
    virtual ~ProfileFile() = default;

    // The program's settings file: beside the executable when that folder is
    // writable, else in $XDG_CONFIG_HOME/VelkorPlayer/ (~/.config without
    // the variable), which is created when missing.
    static std::string DefaultPath();
    // The choice of DefaultPath for a given executable folder and
    // configuration home, without creating anything.
    static std::string LocatePath(const std::string& executableFolder, const std::string& configHome);

    const std::string& Path() const { return m_path; }
    std::string TempPath() const { return m_path + ".tmp"; }

    // GetPrivateProfileString: the value, or the default when the file,
    // section or key is missing; cut to bufferSize - 1 characters (code
    // points) as the read into a buffer of that size is, never inside a
    // character (SettingsSchema::kPathBuffer reads the value whole).
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          size_t bufferSize = SettingsSchema::kTextBuffer) const;
    // GetPrivateProfileInt: a missing or empty value gives the default;
    // otherwise the leading decimal digits (after blanks and one sign), 0
    // when there are none.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // WritePrivateProfileString with a value: replaces the key's value, adds
    // the key at the end of its section, or adds the section at the end of
    // the file. False when the file could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The same by a key of SettingsSchema: its default and buffer size.
    std::string GetString(const ProfileKey& key) const
    {
        return GetString(key.section, key.key, key.defaultValue, key.bufferSize);
    }
    int GetInt(const ProfileKey& key, int defaultValue) const { return GetInt(key.section, key.key, defaultValue); }
    bool WriteString(const ProfileKey& key, std::string_view value) { return WriteString(key.section, key.key, value); }

    // The hidden mark that some writers give the file afterwards; files are
    // not hidden by attribute here, so it does nothing.
    void MarkHidden() const {}

protected:
    // The file layer. ReadFileBytes: false when the file cannot be read,
    // with missing set when it does not exist (a write then creates it; any
    // other read failure makes a write fail). WriteFileBytes creates or truncates the file, writes and
    // flushes it; mode is the permission bits to give it.
    virtual bool ReadFileBytes(const std::string& path, std::string* bytes, bool* missing) const;
    virtual bool WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode);
    virtual bool RenameFile(const std::string& from, const std::string& to);
    virtual void RemoveFile(const std::string& path);

private:
    std::string m_path;
};
