// The player end to end: the real main window on the X display, in this
// process, with the real engine on a copy of the sample card. Every command
// is a real mouse event on the real control, found by its id; the test calls
// no handler of the window and no engine function. Only message boxes and the
// file and folder dialogs are answered by the script, through the window's
// box and dialog services, which record the text of every box they answer.
//
// Sound goes to SDL's disk driver (a file in the test's folder), the raw disk
// backend looks at an empty sysfs tree (so no real disk is listed or
// written), the time zone is UTC (the card's own), the settings folder is
// new. The checkers of the written files are ffprobe, xmllint and exiftool.
//
// Everything runs on the test's main thread, which is Qt's GUI thread; the
// engine's threads report to the window as the player's do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ListCheckBox.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/MainIds.h"
#include "app/windows/QtLayoutWidget.h"
#include "app/samplecard/SampleCard.h"
#include "card/TDiskSystem.h"
#include "common/UiText.h"
#include "engine/ZTCtrl.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "fixtures/SparseFile.h"
#include "fixtures/ScopedRawDiskBackend.h"
#include "platform/LinuxRawDiskBackend.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGSensor.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CSourcegetDlg.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SourcegetDlgTemplate.h"

namespace fs = std::filesystem;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << "," << r.y() << ") " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

using namespace MainCtl;

// ---------------------------------------------------------------------------
// The sample card as the test expects to find it listed.

struct ExpectedRow {
    const char* id;
    const char* resolution;
    const char* start;
    const char* length;  // empty for a group without frames
    int files;
};

// Two-channel group of three, the locked pair, the HD pair, the damaged one
// (no index: no frames, so its length and size columns stay empty).
const ExpectedRow kRows[] = {
    {"001", "2CH", "2017/03/05 14:30:00", "00:00:12", 3},
    {"002 -Locked", "2CH", "2017/03/05 14:40:00", "00:00:08", 2},
    {"003", "HD", "2017/03/05 14:50:00", "00:00:08", 2},
    {"004 -Damaged", "2CH", "2017/03/05 14:50:00", "", 1},
};
constexpr int kFramesPerFile = 40;  // 4 s at 10 frames a second
constexpr int kHdRow = 2;
constexpr int kLockedRow = 1;
constexpr int kLockedFirstIndex = 3;  // directory indexes of the locked pair: 3, 4
constexpr int kGroupOneFiles = 3;     // directory indexes 0 to 2

// ---------------------------------------------------------------------------
// Sparse files: the card images are 4 GiB with a few MiB of data.

bool CopySparse(const fs::path& from, const fs::path& to)
{
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    if (ok) {
        std::vector<char> buffer(1 << 20);
        for (const auto& [begin, end] : SparseFile::DataExtents(in)) {
            for (off_t at = begin; ok && at < end;) {
                const size_t n = size_t(std::min<off_t>(end - at, off_t(buffer.size())));
                ok = pread(in, buffer.data(), n, at) == ssize_t(n) && pwrite(out, buffer.data(), n, at) == ssize_t(n);
                at += off_t(n);
            }
        }
        ok = ok && ftruncate(out, lseek(in, 0, SEEK_END)) == 0;
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return ok;
}

// The byte offsets at which two images of one size differ.
std::vector<uint64_t> DifferingBytes(const fs::path& a, const fs::path& b)
{
    std::vector<uint64_t> differ;
    const int fa = open(a.c_str(), O_RDONLY);
    const int fb = open(b.c_str(), O_RDONLY);
    if (fa < 0 || fb < 0) {
        if (fa >= 0) close(fa);
        if (fb >= 0) close(fb);
        ADD_FAILURE() << "cannot read " << a << " or " << b;
        return differ;
    }
    std::vector<std::pair<off_t, off_t>> extents = SparseFile::DataExtents(fa);
    for (const auto& e : SparseFile::DataExtents(fb)) extents.push_back(e);
    std::sort(extents.begin(), extents.end());
    std::vector<char> ba(1 << 20), bb(1 << 20);
    off_t done = 0;
    for (auto [begin, end] : extents) {
        begin = std::max(begin, done);
        for (off_t at = begin; at < end;) {
            const size_t n = size_t(std::min<off_t>(end - at, off_t(ba.size())));
            const ssize_t ra = pread(fa, ba.data(), n, at);
            const ssize_t rb = pread(fb, bb.data(), n, at);
            for (ssize_t i = 0; i < std::min(ra, rb); ++i)
                if (ba[size_t(i)] != bb[size_t(i)] && differ.size() < 100000) differ.push_back(uint64_t(at + i));
            at += off_t(n);
        }
        done = std::max(done, end);
    }
    close(fa);
    close(fb);
    return differ;
}

// ---------------------------------------------------------------------------
// The window with the script that answers its boxes and dialogs.

class ScriptedWindow : public CZTPLAYDlg {
public:
    using CZTPLAYDlg::CZTPLAYDlg;

    struct Box {
        std::string text;
        std::string caption;
    };
    std::vector<Box> boxes;
    // Answers of the boxes with OK and Cancel, in turn; OK when none is left.
    std::vector<int> answers;
    // Paths the save dialogs answer, in turn; a dialog with none is cancelled.
    std::vector<std::string> savePaths;
    int saveDialogs = 0;

    int MessageBox(const std::string& text, const std::string& caption, Icon, Buttons buttons) override
    {
        boxes.push_back({text, caption});
        if (buttons == Buttons::Ok || answers.empty()) return kOk;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    bool SaveFileDialog(const std::string&, std::string* path) override
    {
        ++saveDialogs;
        if (savePaths.empty()) return false;
        *path = savePaths.front();
        savePaths.erase(savePaths.begin());
        return true;
    }

    // The boxes shown since the last call, as the texts' numbers (0 for a
    // text the table does not hold).
    std::vector<int> TakeBoxIds()
    {
        std::vector<int> ids;
        for (const Box& box : boxes) ids.push_back(TextIdOf(box.text));
        boxes.clear();
        return ids;
    }

    static int TextIdOf(const std::string& text)
    {
        for (int id = 1; id < 0x10000; ++id)
            if (LoadUiString(id) == text) return id;
        return 0;
    }
};

// Folder dialogs the window opens on its own: the script picks the folder
// given and records the dialog. Any other modal window that comes up
// unasked (a box that does not go through the window's box service) is
// recorded and closed, and fails the test.
class ModalWatch : public QObject {
public:
    std::string folderAnswer;
    int foldersAnswered = 0;
    std::vector<std::string> unexpected;

    ModalWatch()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // The source dialog is driven by the test itself while it runs.
    bool allowSourceDialog = false;

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (files->fileMode() == QFileDialog::Directory && !folderAnswer.empty()) {
                ++foldersAnswered;
                // The folder typed as a whole path into the name field, in
                // the folder itself: the answer is that folder whether or not
                // the field has the focus yet (selectFile leaves a focused
                // field alone, and the answer would be the folder shown, the
                // parent).
                const QString folder = QString::fromStdString(folderAnswer);
                files->setDirectory(folder);
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(folder);
                const QStringList chosen = files->selectedFiles();
                if (chosen != QStringList{folder}) {
                    unexpected.push_back("folder dialog answers " + chosen.join(QLatin1Char(';')).toStdString());
                    files->reject();
                    return;
                }
                static_cast<QDialog*>(files)->accept();
                return;
            }
            unexpected.push_back("file dialog " + files->windowTitle().toStdString());
            files->reject();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            unexpected.push_back("message box " + box->text().toStdString());
            box->accept();
            return;
        }
        if (allowSourceDialog && qobject_cast<CSourcegetDlg*>(modal) != nullptr) return;
        if (qobject_cast<CZTPLAYDlg*>(modal) != nullptr) return;
        unexpected.push_back("modal window " + std::string(modal->metaObject()->className()));
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }

    QTimer m_timer;
};

// ---------------------------------------------------------------------------
// Input and waiting.

bool WaitFor(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

// A click at the centre of a control the user can reach.
void Click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->metaObject()->className() << " is hidden";
    ASSERT_TRUE(w->isEnabled()) << w->metaObject()->className() << " is disabled";
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void ClickId(ScriptedWindow& window, int id)
{
    SCOPED_TRACE("control " + std::to_string(id));
    Click(window.Control(id));
}

std::string Text(const QTreeWidgetItem* item, int column) { return item->text(column).toStdString(); }

std::vector<std::vector<std::string>> ListTexts(QTreeWidget* list)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < list->columnCount(); ++c) row.push_back(Text(list->topLevelItem(r), c));
        rows.push_back(row);
    }
    return rows;
}

void ClickCheckBox(QTreeWidget* list, int row)
{
    ASSERT_LT(row, list->topLevelItemCount());
    const Qt::CheckState before = list->topLevelItem(row)->checkState(0);
    const QRect box = CheckBoxRect(list, row);
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QTest::qWait(20);
    ASSERT_NE(list->topLevelItem(row)->checkState(0), before) << "the click did not toggle row " << row;
}

void ClickCell(CGridCtrl* grid, int row, int column)
{
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell)) << "cell " << row << "," << column << " is out of view";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

int SelectedRow(QTreeWidget* list)
{
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->isSelected()) return r;
    return -1;
}

// ---------------------------------------------------------------------------
// The layout: every control where the layout's last pass put it.

QRect ToQRect(const LayoutRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A control's place as the layout gives it: in the window for a child, on
// the screen for the window itself and for a floating panel.
QRect PlaceOf(const QWidget* widget) { return widget->isWindow() ? widget->frameGeometry() : widget->geometry(); }

void ExpectControlsAtLayout(CZTPLAYDlg& w, int mode)
{
    CObjLayout& layout = w.GetLayout();
    EXPECT_EQ(w.frameGeometry(), ToQRect(layout.Body().Rect()));
    std::vector<std::pair<std::string, CObjLayoutBase*>> elements = {
        {"view", &layout.View()},
        {"progress", &layout.Progress()},
        {"position slider", &layout.Slider()},
        {"list", &layout.List()},
        {"grid", &layout.Grid()},
        {"G-sensor", &layout.GSensor()},
        {"map dock button", &layout.MapDockButton()},
        {"G-sensor dock button", &layout.GSensorDockButton()},
    };
    for (int g = 0; g < CObjLayout::kGroupCount; ++g)
        for (int k = 0; k < layout.GroupCount(g); ++k)
            elements.emplace_back("button " + std::to_string(g) + "." + std::to_string(k), &layout.GroupElement(g, k));
    int shown = 0;
    for (const auto& [name, element] : elements) {
        SCOPED_TRACE(name);
        QWidget* widget = element->Window() ? QtLayoutWidgetHandle::WidgetOf(element->Window()) : nullptr;
        if (widget == nullptr || !widget->isVisible()) continue;
        EXPECT_EQ(PlaceOf(widget), ToQRect(element->Rect()));
        EXPECT_TRUE(widget->updatesEnabled()) << "it never paints";
        ++shown;
    }
    // The status items along the bottom edge, placed apart from the rest.
    const int h = w.height();
    EXPECT_EQ(w.Control(MainCtl::VolumeSlider)->geometry(), QRect(560, h - 25, 100, 13));
    if (QWidget* icon = QtLayoutWidgetHandle::WidgetOf(w.LayoutVolumeIcon()))
        EXPECT_EQ(icon->geometry(), QRect(540, h - 26, 16, 16));
    else
        ADD_FAILURE() << "no volume icon";
    // The large view has neither list nor grid; the others both.
    EXPECT_EQ(w.Control(MainCtl::List)->isVisible(), mode != 0);
    EXPECT_EQ(w.Control(MainCtl::Grid)->isVisible(), mode != 0);
    EXPECT_TRUE(w.Control(MainCtl::Display1)->isVisible());
    EXPECT_TRUE(w.Control(MainCtl::PositionSlider)->isVisible());
    EXPECT_GE(shown, 20) << "the layout places few of the window's controls";
}

// ---------------------------------------------------------------------------
// Pictures and sound.

QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Share of pixels brighter than near black.
double LitShare(const QImage& image)
{
    if (image.isNull()) return 0;
    qint64 lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) > 24 || qGreen(line[x]) > 24 || qBlue(line[x]) > 24) ++lit;
    }
    return double(lit) / (double(image.width()) * image.height());
}

// Mean absolute difference per channel (the largest of the three).
double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 255;
    double sum[3] = {};
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum[0] += std::abs(qRed(la[x]) - qRed(lb[x]));
            sum[1] += std::abs(qGreen(la[x]) - qGreen(lb[x]));
            sum[2] += std::abs(qBlue(la[x]) - qBlue(lb[x]));
        }
    }
    const double n = double(a.width()) * a.height();
    return std::max({sum[0], sum[1], sum[2]}) / n;
}

// The window as it is on the screen; with a null window the whole screen
// (a floating panel included).
void SaveShot(QWidget* w, const std::string& name)
{
    const char* dir = std::getenv("VELKOR_ARTIFACTS");
    if (dir == nullptr) return;
    const QString path = QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(w ? w->winId() : 0).save(path)) << path.toStdString();
}

struct Tone {
    double rms = 0;
    double crossingsPerSecond = 0;
};

// 16-bit mono samples at the given rate.
Tone MeasureTone(const std::vector<int16_t>& samples, double rate)
{
    Tone tone;
    if (samples.size() < 2) return tone;
    double sum = 0;
    int crossings = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += double(samples[i]) * samples[i];
        if (i > 0 && ((samples[i - 1] < 0) != (samples[i] < 0))) ++crossings;
    }
    tone.rms = std::sqrt(sum / double(samples.size()));
    tone.crossingsPerSecond = crossings / (double(samples.size()) / rate);
    return tone;
}

std::vector<int16_t> ReadSamples(const fs::path& file, uintmax_t from, uintmax_t to)
{
    std::vector<int16_t> samples;
    std::ifstream in(file, std::ios::binary);
    from &= ~uintmax_t(1);
    if (!in || to <= from) return samples;
    samples.resize(size_t((to - from) / 2));
    in.seekg(std::streamoff(from));
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    samples.resize(size_t(in.gcount() / 2));
    return samples;
}

uintmax_t FileSize(const fs::path& file)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

// The play's sound starts at its first sample that is not 0: until then the
// device, open since the card was, played silence.
std::vector<int16_t> FromFirstSound(std::vector<int16_t> samples)
{
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
    samples.erase(samples.begin(), first);
    return samples;
}

// The sound file as SDL's disk driver writes it: through a stdio buffer, so
// its size grows in steps of a few KiB. Each step is kept with the time it
// was first seen; between the first and the last step the file grew as the
// device played.
struct SoundGrowth {
    explicit SoundGrowth(fs::path path) : file(std::move(path)), lastSize(FileSize(file)) {}
    void Poll(qint64 ms)
    {
        const uintmax_t size = FileSize(file);
        if (size == lastSize) return;
        steps.emplace_back(ms, size);
        lastSize = size;
    }

    fs::path file;
    uintmax_t lastSize;
    std::vector<std::pair<qint64, uintmax_t>> steps;  // (ms, bytes)
};

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---------------------------------------------------------------------------
// The test's folder: the pristine card, its working copy, the settings
// folder, the sound file and the empty sysfs tree.

struct Scene {
    fs::path dir, pristine, card, settings, sound, out;

    explicit Scene(const std::string& name)
    {
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        dir = fs::path(tmp ? tmp : "/tmp") / ("e2e-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir / "settings");
        fs::create_directories(dir / "out");
        pristine = dir / "pristine.img";
        card = dir / "card.img";
        settings = dir / "settings/Default_Folder.ini";
        sound = dir / "sound.raw";
        out = dir / "out";
    }
};

// The process environment the player would see.
void SetEnvironment(const Scene& scene)
{
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", scene.sound.c_str(), 1);
    setenv("VELKOR_CARD_IMAGES", scene.card.c_str(), 1);
    // The raw disks on an empty sysfs tree, for the whole process: the card
    // volume, a static object, keeps its card open until the exit.
    static const fs::path sysfs = scene.dir.parent_path() / "e2e-sysfs";
    fs::create_directories(sysfs / "sys/block");
    fs::create_directories(sysfs / "dev");
    static velkor::LinuxRawDiskBackend backend((sysfs / "sys").string(), (sysfs / "dev").string(),
                                               "VELKOR_CARD_IMAGES");
    static velkor::ScopedRawDiskBackend scoped(backend);
    // The program's static objects, in its order: the audio output is
    // destroyed first at exit.
    TDiskSystem::Global();
    ZTCtrl::AudioOutput();
    SetUiLangId(1033);
}

// ---------------------------------------------------------------------------
// The session: one window from start to exit, step by step.

class Session {
public:
    explicit Session(const std::string& name) : m_scene(name) {}

    Scene& scene() { return m_scene; }
    ScriptedWindow& window() { return *m_window; }
    ModalWatch& watch() { return m_watch; }

    void MakeCards()
    {
        ASSERT_TRUE(MakeSampleCard(m_scene.pristine.string()));
        ASSERT_TRUE(CopySparse(m_scene.pristine, m_scene.card));
        SetEnvironment(m_scene);
    }

    void Start()
    {
        m_window = std::make_unique<ScriptedWindow>(m_scene.settings.string());
        m_window->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::qWait(200);
    }

    void Exit()
    {
        ClickId(*m_window, MainCtl::Exit);
        EXPECT_TRUE(WaitFor([&] { return !m_window->isVisible(); }, 5000));
        m_window.reset();
    }

    void ExpectNoStrayWindows()
    {
        EXPECT_TRUE(m_watch.unexpected.empty()) << "unanswered: " << m_watch.unexpected.front();
        m_watch.unexpected.clear();
    }

    QTreeWidget* List() const { return qobject_cast<QTreeWidget*>(m_window->Control(MainCtl::List)); }
    CColorListCtrl* ColorList() const { return qobject_cast<CColorListCtrl*>(m_window->Control(MainCtl::List)); }
    CGridCtrl* Grid() const { return qobject_cast<CGridCtrl*>(m_window->Control(MainCtl::Grid)); }
    CColorCStatic* Display() const { return qobject_cast<CColorCStatic*>(m_window->Control(MainCtl::Display1)); }
    CBitmapSlider* Slider() const { return qobject_cast<CBitmapSlider*>(m_window->Control(MainCtl::PositionSlider)); }
    CGSensor* GSensor() const { return m_window->findChild<CGSensor*>(); }
    MainController& C() { return m_window->Controller(); }

private:
    Scene m_scene;
    ModalWatch m_watch;
    std::unique_ptr<ScriptedWindow> m_window;
};

// What a step needs of the window that it does not have yet; empty when it
// has everything.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string all;
    for (const std::string& part : parts)
        if (!part.empty()) all += (all.empty() ? "" : "; ") + part;
    return all;
}

std::string MissingForList(Session& s)
{
    if (s.ColorList() == nullptr) return "the recordings list 1034 is not the colour list yet";
    if (s.ColorList()->topLevelItemCount() == 0) return "the recordings list 1034 is not filled by its view yet";
    return {};
}

std::string MissingForGrid(Session& s)
{
    if (s.Grid() == nullptr) return "the file grid 1033 is not the grid control yet";
    return {};
}

std::string MissingForDisplay(Session& s)
{
    if (s.Display() == nullptr) return "the video display 1078 is not the engine's display widget yet";
    return {};
}

// The steps that have run, passed or not, and the ones skipped with why.
struct StepLog {
    std::map<int, std::string> skipped;
    void Skip(int step, const std::string& why)
    {
        skipped[step] = why;
        std::printf("[ STEP %d ] skipped: %s\n", step, why.c_str());
    }
    void Ran(int step) { std::printf("[ STEP %d ] ran\n", step); }
};

}  // namespace

// Open (32786): the real source dialog lists the image as "D:\", and Apply
// lists the same groups as the automatic opening did.
TEST(EndToEndXvfbTest, OpenListsTheCardAsTheAutomaticOpeningDid)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Session s("open");
    ASSERT_NO_FATAL_FAILURE(s.MakeCards());
    ASSERT_NO_FATAL_FAILURE(s.Start());
    ScriptedWindow& w = s.window();
    ASSERT_EQ(s.C().ControlState(), 3) << "the automatic opening did not list the card";
    const auto automatic = ListTexts(s.List());
    ASSERT_EQ(MissingForList(s), "");
    ASSERT_EQ(automatic.size(), std::size(kRows));

    s.watch().allowSourceDialog = true;
    std::string drive;
    bool applied = false;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<CSourcegetDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* drives = qobject_cast<QComboBox*>(dialog->Control(SourcegetCtl::DriveList));
        if (drives != nullptr && drives->count() == 1) drive = drives->currentText().toStdString();
        SaveShot(dialog, "EndToEnd-source-dialog.png");
        applied = true;
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(SourcegetCtl::Apply)), Qt::LeftButton);
    });
    ClickId(w, Open);
    ASSERT_TRUE(WaitFor([&] { return applied && s.C().ControlState() == 3; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(drive, "D:\\");
    EXPECT_EQ(ListTexts(s.List()), automatic);
    EXPECT_TRUE(w.TakeBoxIds().empty());
    s.ExpectNoStrayWindows();
    s.Exit();
}

// The card from the automatic opening to the exit, steps 1 to 9 in order.
// A step that cannot run (a part of the window it needs is missing) is
// skipped so that the others still run, and fails the test at the end.
TEST(EndToEndXvfbTest, CardSessionFromStartToExit)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QElapsedTimer clock;
    clock.start();
    Session s("session");
    ASSERT_NO_FATAL_FAILURE(s.MakeCards());
    ASSERT_NO_FATAL_FAILURE(s.Start());
    ScriptedWindow& w = s.window();
    MainController& c = s.C();
    StepLog log;
    QImage firstFrame;
    std::vector<fs::path> savedHd;
    int hdSaveFrames = 0;

    // 1. The automatic opening: the rows as the fixture wrote them, the
    // grid, control state 3, paused, the slider's range, the docked graph.
    {
        SCOPED_TRACE("step 1");
        EXPECT_EQ(c.ControlState(), 3);
        EXPECT_EQ(c.Transport().Paused(), 1);
        ASSERT_TRUE(WaitFor([&] { return s.Slider()->GetRangeMax() == kFramesPerFile - 1; }, 3000))
            << "range max " << s.Slider()->GetRangeMax();
        if (const std::string why = MissingForList(s); !why.empty()) {
            log.Skip(1, why);
        } else {
            const auto rows = ListTexts(s.List());
            ASSERT_EQ(rows.size(), std::size(kRows));
            for (size_t r = 0; r < rows.size(); ++r) {
                SCOPED_TRACE("row " + std::to_string(r));
                EXPECT_EQ(rows[r][0], kRows[r].id);
                EXPECT_EQ(rows[r][1], kRows[r].resolution);
                EXPECT_EQ(rows[r][2], kRows[r].start);
                EXPECT_EQ(rows[r][3], kRows[r].length);
                if (kRows[r].length[0] != '\0')
                    EXPECT_EQ(rows[r][4].substr(rows[r][4].size() - 3), " MB") << rows[r][4];
                else
                    EXPECT_EQ(rows[r][4], "");
            }
            if (const std::string why2 = MissingForGrid(s); !why2.empty()) {
                log.Skip(1, why2);
            } else {
                int cell = 1;
                for (size_t r = 0; r < std::size(kRows); ++r)
                    for (int f = 1; f <= kRows[r].files; ++f, ++cell)
                        if (const CGridCellBase* item = s.Grid()->GetCell(cell, 0))
                            EXPECT_EQ(item->text.toStdString(), "G" + std::to_string(r + 1) + "-" + std::to_string(f));
                        else
                            ADD_FAILURE() << "no grid cell " << cell;
                EXPECT_EQ(s.Grid()->GetFocusCell().row, 1);
                if (s.GSensor() == nullptr) {
                    log.Skip(1, "the G-sensor panel is not created yet");
                } else {
                    EXPECT_FALSE(s.GSensor()->isWindow()) << "the G-sensor panel floats";
                    EXPECT_TRUE(s.GSensor()->isVisible());
                    log.Ran(1);
                }
            }
        }
        SaveShot(&w, "EndToEnd-1-opened.png");
        if (s.Display() != nullptr) firstFrame = Grab(s.Display());
    }

    // 2. Play: picture, sound, positions, the next file, the end; the
    // speeds; a drag of the slider.
    if (const std::string why = Join({MissingForDisplay(s), MissingForGrid(s), MissingForList(s)}); !why.empty()) {
        log.Skip(2, why);
    } else {
        SCOPED_TRACE("step 2");
        CColorCStatic* display = s.Display();
        CBitmapSlider* slider = s.Slider();
        ClickId(w, PausePlay);
        ASSERT_TRUE(WaitFor([&] { return c.Transport().Paused() == 0; }, 2000));
        QElapsedTimer playing;
        playing.start();
        // Within 2 s a picture that is not black and differs from the first.
        bool moved = false;
        QImage shown;
        while (playing.elapsed() < 2000 && !moved) {
            QTest::qWait(100);
            shown = Grab(display);
            moved = LitShare(shown) > 0.2 && MeanDifference(shown, firstFrame) > 1.0;
        }
        EXPECT_TRUE(moved) << "lit " << LitShare(shown) << ", difference " << MeanDifference(shown, firstFrame);
        // A picture with its position, for the drag below.
        int p = -1;
        QImage atP;
        const int cursorBefore = s.GSensor() ? s.GSensor()->CursorX() : 0;
        SoundGrowth sound(s.scene().sound);
        const qint64 t0 = playing.elapsed();
        while (playing.elapsed() < t0 + 2000) {
            const int before = slider->GetPos();
            QImage image = Grab(display);
            // The first one: by the drag the play is well past it, so the
            // drag moves the thumb even when the play is slow.
            if (p < 0 && slider->GetPos() == before && before > 2) {
                p = before;
                atP = image;
            }
            sound.Poll(playing.elapsed());
            QTest::qWait(30);
            sound.Poll(playing.elapsed());
        }
        ASSERT_GE(sound.steps.size(), 2u) << "the sound file does not grow";
        const auto [firstMs, firstSize] = sound.steps.front();
        const auto [lastMs, lastSize] = sound.steps.back();
        ASSERT_GT(lastMs - firstMs, 1000) << "the sound file grows in steps of more than a second";
        const double rate = double(lastSize - firstSize) / 2.0 / (double(lastMs - firstMs) / 1000.0);
        EXPECT_NEAR(rate, 8080, 8080 * 0.15) << "samples a second";
        const std::vector<int16_t> played = FromFirstSound(ReadSamples(s.scene().sound, firstSize, lastSize));
        EXPECT_GT(played.size(), 8080u) << "less than a second of sound";
        const Tone tone = MeasureTone(played, 8080);
        std::printf("The sound: %.0f samples a second, %.0f zero crossings a second, rms %.0f\n", rate,
                    tone.crossingsPerSecond, tone.rms);
        EXPECT_GT(tone.rms, 4000);
        EXPECT_NEAR(tone.crossingsPerSecond, 880, 880 * 0.05) << "rms " << tone.rms;
        EXPECT_GT(slider->GetPos(), 5) << "positions do not advance";
        if (s.GSensor() != nullptr) {
            EXPECT_NE(s.GSensor()->CursorX(), cursorBefore) << "the cursor stays";
        }
        ASSERT_GT(p, 0);

        // The drag: press on the thumb, move to p, the picture there; the
        // release plays on.
        const int y = slider->height() / 2;
        int xp = slider->ValueToPixel(p);
        for (int x = 0; x < slider->width(); ++x)
            if (slider->PixelToValue(x) == p) {
                xp = x;
                break;
            }
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->ValueToPixel(slider->GetPos()), y));
        // A hand takes a moment before it moves: the press has paused the
        // play by then.
        QTest::qWait(150);
        QTest::mouseMove(slider, QPoint(xp, y));
        QTest::qWait(400);
        const QImage dragged = Grab(display);
        EXPECT_EQ(slider->GetPos(), p) << "the thumb left the dragged position";
        EXPECT_LT(MeanDifference(dragged, atP), 8.0) << "the drag to " << p << " shows another picture";
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xp, y));
        EXPECT_TRUE(WaitFor([&] { return c.Transport().Paused() == 0 && slider->GetPos() > p + 2; }, 3000))
            << "it does not play on after the release";

        // The next file: grid focus and list row follow.
        ASSERT_TRUE(WaitFor([&] { return c.Recordings().CurFileIndx() == 2; }, 8000)) << "no next file";
        EXPECT_EQ(s.Grid()->GetFocusCell().row, 2);
        EXPECT_EQ(SelectedRow(s.List()), 0);

        // Fast twice, then Pause: back to speed 4.
        ClickId(w, Fast);
        ClickId(w, Fast);
        EXPECT_EQ(c.Transport().SpeedIndex(), 6);
        ClickId(w, PausePlay);
        EXPECT_EQ(c.Transport().SpeedIndex(), 4);
        EXPECT_EQ(c.Transport().Paused(), 1);

        // The last file with frames, then the end of the list.
        ClickCell(s.Grid(), 7, 0);
        ASSERT_TRUE(WaitFor([&] { return c.Recordings().CurFileIndx() == 7; }, 2000));
        EXPECT_EQ(SelectedRow(s.List()), kHdRow);
        ClickId(w, PausePlay);
        ASSERT_TRUE(WaitFor([&] { return c.Transport().Paused() == 0; }, 2000));
        ASSERT_TRUE(WaitFor([&] { return c.Transport().Paused() == 1; }, 15000)) << "no end of the list";
        EXPECT_EQ(c.Transport().SpeedIndex(), 4);
        EXPECT_EQ(w.Control(PausePlay)->toolTip().toStdString(), LoadUiString(MainText::Play));
        QTest::qWait(100);  // the button repaints at the next turn of the loop
        SaveShot(&w, "EndToEnd-2-played.png");
        log.Ran(2);
    }
    s.ExpectNoStrayWindows();

    // 3. Save the checked HD group: the folder browser answers the output
    // folder; progress, then the controls are back; ffprobe reads the files.
    if (const std::string why = MissingForList(s); !why.empty()) {
        log.Skip(3, why);
    } else {
        SCOPED_TRACE("step 3");
        s.watch().folderAnswer = s.scene().out.string();
        ClickCheckBox(s.List(), kHdRow);
        ClickId(w, Save);
        const bool started = WaitFor([&] { return c.ControlState() == 7 || c.GroupOps().JobRunning(); }, 5000);
        if (!started) {
            log.Skip(3, "Save starts no job yet");
        } else {
            ASSERT_TRUE(WaitFor([&] { return c.ControlState() == 3 && !c.GroupOps().JobRunning(); }, 30000));
            EXPECT_TRUE(w.IsControlEnabled(Open));
            EXPECT_TRUE(w.IsControlEnabled(ToolBox));
            EXPECT_FALSE(w.Control(Progress)->isVisible());
            savedHd = FilesIn(s.scene().out, ".avi");
            ASSERT_FALSE(savedHd.empty());
            for (const fs::path& file : savedHd) {
                SCOPED_TRACE(file.string());
                EXPECT_EQ(file.filename().string()[0], 'G');
                const auto video = ExternalChecker::ProbeStream(file.string(), "v:0");
                EXPECT_EQ(video.count("codec_name") ? video.at("codec_name") : "", "mjpeg");
                EXPECT_EQ(video.count("width") ? video.at("width") : "", "1280");
                EXPECT_EQ(video.count("height") ? video.at("height") : "", "720");
                const int frames = video.count("nb_read_packets") ? std::atoi(video.at("nb_read_packets").c_str()) : 0;
                hdSaveFrames += frames;
                const auto audio = ExternalChecker::ProbeStream(file.string(), "a:0");
                EXPECT_EQ(audio.count("codec_name") ? audio.at("codec_name").substr(0, 4) : "", "pcm_");
                // The sound's length from the bytes of its packets (the
                // stream gives no duration of its own).
                const int rate = audio.count("sample_rate") ? std::atoi(audio.at("sample_rate").c_str()) : 0;
                const long long bytes = ExternalChecker::PacketBytes(file.string(), "a:0");
                ASSERT_GT(rate, 0);
                const double audioSeconds = double(bytes) / 2.0 / rate;
                EXPECT_NEAR(audioSeconds, frames / 10.0, 1.01) << "sound and picture lengths differ";
            }
            EXPECT_EQ(hdSaveFrames, 2 * kFramesPerFile);
            EXPECT_EQ(s.watch().foldersAnswered, 1);
            log.Ran(3);
        }
    }
    s.ExpectNoStrayWindows();

    // 4. KML of the same group: well formed, the fixture's coordinates.
    if (const std::string why = MissingForList(s); !why.empty()) {
        log.Skip(4, why);
    } else if (savedHd.empty()) {
        log.Skip(4, "needs the save of step 3");
    } else {
        SCOPED_TRACE("step 4");
        ClickCheckBox(s.List(), kHdRow);
        ClickId(w, Kml);
        ASSERT_TRUE(WaitFor([&] { return !FilesIn(s.scene().out, ".kml").empty() && c.ControlState() == 3; }, 30000));
        const fs::path kml = FilesIn(s.scene().out, ".kml").front();
        if (ExternalChecker::Have("xmllint")) {
            EXPECT_EQ(ExternalChecker::Run({"xmllint", "--noout", kml.string()}).status, 0);
            const auto points =
                ExternalChecker::Run({"xmllint", "--xpath", "string(//*[local-name()='coordinates'])", kml.string()});
            // The fixture's track: 22 deg 33.5000+i min N, 114 deg 2.1234+0.0007i min E.
            char first[64];
            std::snprintf(first, sizeof first, "%f,%f,30", 114.0 + 2.1234 / 60.0, 22.0 + 33.5 / 60.0);
            EXPECT_NE(points.out.find(first), std::string::npos) << points.out;
        }
        log.Ran(4);
    }
    s.ExpectNoStrayWindows();

    // 5. Snapshot "shot": "shot.jpg" with the frame's GPS, at the frame size.
    if (const std::string why = MissingForDisplay(s); !why.empty()) {
        log.Skip(5, why);
    } else {
        SCOPED_TRACE("step 5");
        const fs::path shot = s.scene().out / "shot";
        w.savePaths.push_back(shot.string());
        ClickId(w, Snapshot);
        const fs::path jpg = s.scene().out / "shot.jpg";
        ASSERT_TRUE(WaitFor([&] { return FileSize(jpg) > 0; }, 5000));
        QTest::qWait(200);
        EXPECT_EQ(w.saveDialogs, 1);
        if (ExternalChecker::Have("exiftool")) {
            const auto r =
                ExternalChecker::Run({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", jpg.string()});
            double lat = 0, lng = 0;
            std::sscanf(r.out.c_str(), "%lf %lf", &lat, &lng);
            EXPECT_NEAR(lat, 22.5583, 0.01) << r.out;
            EXPECT_NEAR(lng, 114.035, 0.01) << r.out;
        }
        const auto picture = ExternalChecker::ProbeStream(jpg.string(), "v:0");
        EXPECT_EQ(picture.count("width") ? picture.at("width") : "", "1280");
        // The picture shown: after the play the last HD one (files 6 and 7;
        // the damaged file 8 after them has no picture of its own), else the
        // first two-channel one.
        const bool hd = c.Recordings().CurFileIndx() >= 6;
        EXPECT_EQ(picture.count("height") ? picture.at("height") : "", hd ? "720" : "480");
        log.Ran(5);
    }
    s.ExpectNoStrayWindows();

    // 6. Unlock the locked group, delete group 1: the questions, the reloads.
    bool unlocked = false, deleted = false;
    if (const std::string why = Join({MissingForList(s), MissingForGrid(s)}); !why.empty()) {
        log.Skip(6, why);
    } else {
        SCOPED_TRACE("step 6");
        w.TakeBoxIds();
        // Row images: the locked row's lock against the plain image 0 of the HD row.
        const auto rowImage = [&](int row) { return s.List()->topLevelItem(row)->icon(0).pixmap(16, 16).toImage(); };
        constexpr int kPlainRow = 2;
        EXPECT_NE(rowImage(kLockedRow), rowImage(kPlainRow));
        ClickCheckBox(s.List(), kLockedRow);
        ClickId(w, Unlock);
        const bool started = WaitFor([&] { return !w.boxes.empty(); }, 3000);
        if (!started) {
            log.Skip(6, "UnLock asks nothing yet");
        } else {
            EXPECT_EQ(w.TakeBoxIds(), std::vector<int>{352});
            ASSERT_TRUE(WaitFor(
                [&] {
                    return c.ControlState() == 3 && !c.GroupOps().JobRunning() && s.List()->topLevelItemCount() == 4;
                },
                30000));
            QTest::qWait(300);
            EXPECT_EQ(Text(s.List()->topLevelItem(kLockedRow), 0), "002");
            EXPECT_EQ(rowImage(kLockedRow), rowImage(kPlainRow)) << "the unlocked row still shows a lock";
            unlocked = true;

            // Delete group 1 with the file focus in group 3: it stays there.
            ClickCell(s.Grid(), 6, 0);
            ASSERT_TRUE(WaitFor([&] { return c.Recordings().CurFileIndx() == 6; }, 2000));
            ClickCheckBox(s.List(), 0);
            ClickId(w, Delete);
            ASSERT_TRUE(WaitFor([&] { return !w.boxes.empty(); }, 3000));
            EXPECT_EQ(w.TakeBoxIds(), std::vector<int>{351});
            ASSERT_TRUE(WaitFor(
                [&] {
                    return c.ControlState() == 3 && !c.GroupOps().JobRunning() && s.List()->topLevelItemCount() == 3;
                },
                30000));
            QTest::qWait(300);
            const auto rows = ListTexts(s.List());
            for (const auto& row : rows) EXPECT_NE(row[2], kRows[0].start) << "the deleted group is listed";
            EXPECT_EQ(rows[0][0], "001");
            EXPECT_EQ(rows[0][2], kRows[1].start);
            // The focused file was the first HD file; it is file 3 now.
            EXPECT_EQ(c.Recordings().CurFileIndx(), 3);
            EXPECT_EQ(SelectedRow(s.List()), 1);
            deleted = true;
            log.Ran(6);
        }
    }
    s.ExpectNoStrayWindows();

    // 7. Large, medium, small view: each control where the layout puts it.
    {
        SCOPED_TRACE("step 7");
        const int ids[] = {LargeView, MediumView, SmallView};
        const char* names[] = {"large", "medium", "small"};
        std::vector<QRect> displays;
        bool pressable = true;
        for (int id : ids) pressable = pressable && w.Control(id) && w.Control(id)->isVisible();
        if (!pressable) {
            log.Skip(7, "the view-size buttons are not placed");
        } else {
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(names[i]);
                ClickId(w, ids[i]);
                QTest::qWait(300);
                EXPECT_EQ(c.LayoutMode(), i);
                ExpectControlsAtLayout(w, i);
                displays.push_back(w.Control(Display1)->geometry());
                SaveShot(nullptr, std::string("EndToEnd-7-") + names[i] + ".png");
            }
            EXPECT_GT(displays[0].width(), displays[1].width());
            EXPECT_GT(displays[1].width(), displays[2].width());
            log.Ran(7);
        }
    }
    s.ExpectNoStrayWindows();

    // 8. Drop the saved HD files: listed as files, the file controls.
    if (savedHd.empty()) {
        log.Skip(8, "needs the save of step 3");
    } else {
        SCOPED_TRACE("step 8");
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const fs::path& file : savedHd) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        mime->setUrls(urls);
        const QPoint at = w.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        delete mime;
        ASSERT_TRUE(WaitFor([&] { return c.Source().m_chSourceKind == 'L' && c.ControlState() == 10; }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(c.Transport().Paused(), 1);
        for (int id : {Save, Delete, Repair}) EXPECT_FALSE(w.IsControlEnabled(id)) << id;
        for (int id : {Kml, Rotate, Repeat, Unlock}) EXPECT_TRUE(w.IsControlEnabled(id)) << id;
        SaveShot(&w, "EndToEnd-8-dropped.png");
        log.Ran(8);
    }
    s.ExpectNoStrayWindows();

    // 9. Exit: the settings written; the card changed only where the jobs
    // wrote.
    {
        SCOPED_TRACE("step 9");
        EXPECT_TRUE(w.TakeBoxIds().empty());
        const bool hadGSensor = s.GSensor() != nullptr;
        s.Exit();
        ProfileFile settings(s.scene().settings.string());
        EXPECT_EQ(settings.GetString("System", "LanguageID", ""), "1033");
        EXPECT_EQ(settings.GetString("GoogleMap", "Enable", ""), "0");
        EXPECT_EQ(settings.GetString("GoogleMap", "Select", ""), "0");
        if (hadGSensor) {
            EXPECT_EQ(settings.GetString("GSensor", "Enable", ""), "1");
        }

        CardImageBuilder::Options options;
        options.cardBytes = RecordingCardBuilder::kDefaultCardBytes;
        const CardImageBuilder layout(options);
        std::set<uint64_t> allowed;
        const uint64_t lockMap = uint64_t(layout.DataStart()) + 8192;
        if (unlocked)
            for (int i = kLockedFirstIndex; i < kLockedFirstIndex + 2; ++i) allowed.insert(lockMap + 2 * i + 1);
        std::vector<std::pair<uint64_t, uint64_t>> sectors;
        if (deleted)
            for (int i = 0; i < kGroupOneFiles; ++i) {
                const uint64_t file = uint64_t(layout.FileAddress(uint32_t(i + 1)));
                sectors.emplace_back(file, file + 512);
            }
        const std::vector<uint64_t> differ = DifferingBytes(s.scene().pristine, s.scene().card);
        int outside = 0;
        std::set<uint64_t> lockBytesChanged;
        for (uint64_t at : differ) {
            bool ok = allowed.count(at) != 0;
            for (const auto& [begin, end] : sectors) ok = ok || (at >= begin && at < end);
            if (allowed.count(at)) lockBytesChanged.insert(at);
            if (!ok && ++outside <= 5) ADD_FAILURE() << "the card changed at byte " << at;
        }
        EXPECT_EQ(outside, 0);
        if (unlocked) {
            EXPECT_EQ(lockBytesChanged.size(), 2u) << "the lock flags were not cleared";
        }
        log.Ran(9);
    }
    s.ExpectNoStrayWindows();
    std::printf("The session took %.1f s\n", double(clock.elapsed()) / 1000.0);
    EXPECT_LT(clock.elapsed(), 120000);

    std::string why;
    for (const auto& [step, reason] : log.skipped) why += " step " + std::to_string(step) + ": " + reason + ";";
    EXPECT_TRUE(log.skipped.empty()) << "not every step could run:" << why;
}
