/*
 * Looks up and edits INI settings by working on the raw text of the file. Each read or write loads
 * the whole file, SplitLines cuts it into classified lines, and FindSection and FindKey give the
 * indexes of header and entry. The lines are views into the loaded bytes, so that string must stay
 * alive and unchanged while they are in use. WriteString splices the new entry between pieces of
 * the old bytes, then renames a temporary file over the settings file.
 */
#include "ui/logic/ProfileFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class LineKind { Other, Section, Entry };

// One line of the file: its text without the terminator, where it starts and
// where the next line starts.
struct Line {
    std::string_view text;
    size_t begin = 0;
    size_t end = 0;
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // entry value, trimmed
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void Classify(Line& line)
{
    const std::string_view t = Trim(line.text);
    if (t.empty() || t.front() == ';') return;
    if (t.front() == '[') {
        const size_t close = t.find(']');
        line.kind = LineKind::Section;
        // For "[GSensor]" close is 8 and the name has 7 characters; without a ']' the rest of the
        // line is the name.
        line.name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return;
    line.kind = LineKind::Entry;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
}

std::vector<Line> SplitLines(std::string_view bytes, size_t start)
{
    std::vector<Line> lines;
    size_t pos = start;
    while (pos < bytes.size()) {
        const size_t nl = bytes.find('\n', pos);
        Line line;
        line.begin = pos;
        line.end = nl == std::string_view::npos ? bytes.size() : nl + 1;
        size_t textEnd = nl == std::string_view::npos ? bytes.size() : nl;
        if (textEnd > pos && bytes[textEnd - 1] == '\r') --textEnd;
        line.text = bytes.substr(pos, textEnd - pos);
        Classify(line);
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

// A byte-order mark left in place would hide a '[' at the start of the first line from Classify.
size_t ContentStart(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

// Index of the first line of the first section with that name, or -1.
long FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section)) return static_cast<long>(i);
    return -1;
}

// The key's line in the section whose header is at index header, or -1.
// last receives the last entry of the section (the header when none).
long FindKey(const std::vector<Line>& lines, long header, std::string_view key, long* last)
{
    *last = header;
    for (size_t i = static_cast<size_t>(header) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section) break;
        if (lines[i].kind != LineKind::Entry) continue;
        *last = static_cast<long>(i);
        // Blank and comment lines do not move last, so a key added there lands right after the
        // section's final entry.
        if (SameName(lines[i].name, key)) return static_cast<long>(i);
    }
    return -1;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first count code points of a UTF-8 text.
std::string_view CutCodePoints(std::string_view text, size_t count)
{
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) {
        // One lead byte, then its continuation bytes (10xxxxxx): a two-byte character counts once
        // and is kept whole.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

// The line break the file uses ("\n" for a file without one).
std::string NewlineOf(std::string_view bytes)
{
    const size_t nl = bytes.find('\n');
    return nl != std::string_view::npos && nl > 0 && bytes[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ExecutableFolder()
{
    std::vector<char> buffer(4096);
    // readlink adds no terminator, so the string is built from the returned length. An empty
    // result sends LocatePath to the configuration home.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    return FolderOf(std::string(buffer.data(), static_cast<size_t>(n)));
}

std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
    return std::string();
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Results are ignored because mkdir
// also fails for a folder that exists; a real failure shows when the file is written.
void MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') mkdir(folder.substr(0, pos).c_str(), 0755);
    }
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {}

std::string ProfileFile::LocatePath(const std::string& executableFolder, const std::string& configHome)
{
    // The folder itself must be writable, since a write creates the temporary file in it and
    // renames there.
    if (!executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0)
        return executableFolder + "/" + kFileName;
    return configHome + "/VelkorPlayer/" + kFileName;
}

std::string ProfileFile::DefaultPath()
{
    const std::string path = LocatePath(ExecutableFolder(), ConfigHome());
    MakeFolders(FolderOf(path));
    return path;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                   size_t bufferSize) const
{
    // Size 0 is handled apart because 0 - 1 would wrap to the largest size_t. The default 260
    // allows 259 characters.
    const size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    std::string bytes;
    bool missing = false;
    if (ReadFileBytes(m_path, &bytes, &missing)) {
        const std::vector<Line> lines = SplitLines(bytes, ContentStart(bytes));
        const long header = FindSection(lines, section);
        long last = -1;
        const long at = header < 0 ? -1 : FindKey(lines, header, key, &last);
        // Quotes come off before the cut and do not count toward the limit. The result is a copy,
        // as the views end with bytes.
        if (at >= 0) return std::string(CutCodePoints(Unquote(lines[static_cast<size_t>(at)].value), limit));
    }
    return std::string(CutCodePoints(defaultValue, limit));
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string text = GetString(section, key, "", 30);
    if (text.empty()) return defaultValue;
    // GetString has trimmed the value, but blanks inside dropped quotes can still lead it.
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    // Unsigned arithmetic makes too many digits wrap instead of overflowing: 4294967297 gives 1.
    // Text after the digits is ignored, so "-12x" gives -12.
    uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<uint32_t>(text[pos] - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    // Either character would make Classify split the line elsewhere, and the key would not be
    // found again.
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
    const std::string_view trimmedKey = Trim(key);
    if (!trimmedKey.empty() && (trimmedKey.front() == ';' || trimmedKey.front() == '[')) return false;

    std::string old;
    bool missing = false;
    const bool existed = ReadFileBytes(m_path, &old, &missing);
    if (!existed && !missing) return false;  // there but unreadable: never replace it blindly
    // A new file starts from 0666, narrowed by the umask; an existing one passes its own
    // permission bits on.
    unsigned mode = 0666;
    struct stat st {};
    if (existed && stat(m_path.c_str(), &st) == 0) mode = st.st_mode & 07777;

    const std::vector<Line> lines = SplitLines(old, ContentStart(old));
    const std::string newline = NewlineOf(old);
    std::string text;
    const long header = FindSection(lines, section);
    if (header < 0) {
        text = old;
        if (!text.empty() && text.back() != '\n') text += newline;
        // Sets the new section off with a blank line, unless the file is empty or already ends
        // with one: "x=1" is followed by an empty line, then "[B]".
        if (!lines.empty() && !Trim(lines.back().text).empty()) text += newline;
        text.append("[").append(section).append("]").append(newline);
        text.append(key).append("=").append(value).append(newline);
    } else {
        long last = header;
        const long at = FindKey(lines, header, key, &last);
        if (at >= 0) {
            const Line& line = lines[static_cast<size_t>(at)];
            // name is a view into old, so the pointer difference is its offset there. Indentation
            // and the file's spelling of the key stay, and blanks around '=' go: "  Path = a"
            // becomes "  Path=b".
            const size_t nameStart = static_cast<size_t>(line.name.data() - old.data());
            // Leaves out the line break, so the old one, or none, is copied with the rest.
            const size_t textEnd = line.begin + line.text.size();
            text = old.substr(0, nameStart);
            text.append(line.name).append("=").append(value);
            text.append(old, textEnd, std::string::npos);
        } else {
            const Line& after = lines[static_cast<size_t>(last)];
            text = old.substr(0, after.end);
            // The file's last line may lack a break, and the new key would join it.
            if (text.back() != '\n') text += newline;
            text.append(key).append("=").append(value).append(newline);
            text.append(old, after.end, std::string::npos);
        }
    }

    const std::string temp = TempPath();
    // WriteFileBytes refuses an existing file, so one left by an interrupted write would block
    // later writes.
    RemoveFile(temp);
    if (!WriteFileBytes(temp, text, mode)) {
        RemoveFile(temp);
        return false;
    }
    if (!RenameFile(temp, m_path)) {
        RemoveFile(temp);
        return false;
    }
    return true;
}

bool ProfileFile::ReadFileBytes(const std::string& path, std::string* bytes, bool* missing) const
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) return false;
    struct stat st {};
    // A folder or device fails here with missing false, so WriteString will not replace it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    bytes->clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool ProfileFile::WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the settings file's
    // name on incomplete content. close comes first below so that it runs even when the sync
    // failed.
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

bool ProfileFile::RenameFile(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

void ProfileFile::RemoveFile(const std::string& path) { unlink(path.c_str()); }
