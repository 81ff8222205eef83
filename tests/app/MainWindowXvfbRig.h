// What the main window's tests on the X display share: the drive table over
// an empty sysfs folder (only the tests' card images are drives), a folder
// per test, the screenshots' folder, pictures of the screen and their
// measures, real clicks on the window's controls, a bare point of its skin,
// the window that records its message boxes, the folder browser's answer,
// the guard against dialogs a script left open, the colour window's place,
// and the fixture that makes a card of two groups and opens the
// real main window on it with a settings file of its own. Test thread.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XInput.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/CObjLayout.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/logic/FormatDlgIds.h"

namespace main_window_xvfb {

namespace fs = std::filesystem;

// The drive table of the program scans an empty sysfs folder: only the card
// images of the tests are drives. Set before the table is first made.
inline const bool g_noRealDisks = [] {
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path sys = fs::path(tmp ? tmp : "/tmp") / "main-window-xvfb-sys";
    fs::create_directories(sys / "block");
    return setenv("VELKOR_SYSFS_ROOT", sys.c_str(), 1) == 0;
}();

inline fs::path TestFolder(const std::string& name)
{
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("main-window-xvfb-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "sys/block");
    return dir;
}

inline QString Artifact(const std::string& name)
{
    return qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/") + QString::fromStdString(name);
}

// Share of the pixels of an area that are (nearly) black.
inline double BlackShare(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty()) return 1.0;
    long black = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 16 && qGreen(p) < 16 && qBlue(p) < 16) ++black;
        }
    return double(black) / double(r.width() * r.height());
}

// Share of the pixels of an area that differ between two pictures.
inline double ChangedShare(const QImage& a, const QImage& b, const QRect& area)
{
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty()) return 0.0;
    long changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++changed;
    return double(changed) / double(r.width() * r.height());
}

// Mean of red, green and blue over an area.
inline double MeanLevel(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty()) return 0.0;
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
        }
    return sum / (3.0 * r.width() * r.height());
}

inline QImage GrabScreen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

inline bool WaitFor(const std::function<bool()>& done, int milliseconds) { return QTest::qWaitFor(done, milliseconds); }

// A widget's rectangle on the screen.
inline QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// A real click at the centre of one of the window's controls.
inline bool ClickControl(CZTPLAYDlg& window, int id)
{
    QWidget* control = window.Control(id);
    if (control == nullptr || !control->isVisible() || !control->isEnabled()) return false;
    return xinput::Click(control->mapToGlobal(control->rect().center()));
}

// Chooses a language in the ToolBox's list (not yet applied); false when
// the list has none of that id.
inline bool SelectLanguage(CFormatDlg& toolBox, int langId)
{
    const auto& rows = toolBox.Logic().LanguageRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].langId != langId) continue;
        qobject_cast<QComboBox*>(toolBox.Control(FormatDlgId::kLanguageList))->setCurrentIndex(static_cast<int>(i));
        return true;
    }
    return false;
}

// A control's rectangle on the screen as the X server has its window. A
// window manager's framing can leave Qt's own idea of a window's position
// behind (mapToGlobal then answers the position it had before), the
// server's is the one the pointer meets. In the server's pixels: Qt's are
// as many times larger as the screen's scale (Xft.dpi over 96).
inline QRect OnScreenAsXHasIt(const QWidget* w)
{
    const qreal scale = w->devicePixelRatioF();
    const QPoint window = xinput::XGeometry(w->window()->winId()).topLeft();
    return QRect(window + w->mapTo(w->window(), QPoint(0, 0)) * scale, w->size() * scale);
}

// A real click at the centre of a shown, enabled control, where the X
// server shows it.
inline bool ClickAsXHasIt(const QWidget* control)
{
    if (control == nullptr || !control->isVisible() || !control->isEnabled()) return false;
    if (!xinput::XGeometry(control->window()->winId()).isValid()) return false;
    return xinput::Click(OnScreenAsXHasIt(control).center());
}

// A point of a skinned window's skin on the screen (the main window's, the
// backup dialog's), as the X server has the window (in its pixels), right
// of its title's logo, with no control within 4 of Qt's pixels and outside
// `clear` (screen); (-1, -1) when none.
inline QPoint BareSkinOnX(const QWidget& window, const QRect& clear = QRect())
{
    const qreal scale = window.devicePixelRatioF();
    const QPoint origin = xinput::XGeometry(window.winId()).topLeft();
    auto bare = [&](int x, int y) {
        for (int dy = -4; dy <= 4; dy += 4)
            for (int dx = -4; dx <= 4; dx += 4)
                if (window.childAt(x + dx, y + dy) != nullptr ||
                    clear.contains(origin + QPoint(x + dx, y + dy) * scale))
                    return false;
        return true;
    };
    for (int y = 8; y < window.height() - 8; y += 6)
        for (int x = window.width() / 2; x < window.width() - 20; x += 6)
            if (bare(x, y)) return origin + QPoint(x, y) * scale;
    return QPoint(-1, -1);
}

// A bare point of a skinned window's bottom band, below its button rows,
// on the screen as the X server has the window; (-1, -1) when none.
inline QPoint BottomBandOnX(const QWidget& window)
{
    const qreal scale = window.devicePixelRatioF();
    const QPoint origin = xinput::XGeometry(window.winId()).topLeft();
    for (int y = window.height() - 4; y > window.height() - 40; --y)
        for (int x = window.width() / 3; x < window.width() - 20; x += 6)
            if (window.childAt(x, y) == nullptr && window.childAt(x, y - 4) == nullptr &&
                window.childAt(x + 4, y) == nullptr && window.childAt(x - 4, y) == nullptr)
                return origin + QPoint(x, y) * scale;
    return QPoint(-1, -1);
}

// The main window whose message boxes are recorded and answered at once,
// with the time each came.
class BoxWindow : public CZTPLAYDlg {
public:
    using CZTPLAYDlg::CZTPLAYDlg;
    int MessageBox(const std::string& text, const std::string&, Icon, Buttons) override
    {
        boxes.push_back(text);
        boxTimes.push_back(clock.elapsed());
        return kOk;
    }
    std::vector<std::string> boxes;
    std::vector<qint64> boxTimes;
    QElapsedTimer clock;
};

// The folder browser's answer by a real click on its Choose button, with the
// folder set in it; false when no browser is open.
inline bool ChooseFolder(QFileDialog* browser, const std::string& folder)
{
    const QString path = QString::fromStdString(folder);
    // The folder shown with nothing typed: Choose takes the folder shown.
    browser->setDirectory(path);
    if (auto* name = browser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->clear();
    auto* buttons = browser->findChild<QDialogButtonBox*>();
    QPushButton* choose = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (choose == nullptr || !choose->isEnabled()) return false;
    return xinput::Click(choose->mapToGlobal(choose->rect().center()));
}

// A window shown on the X display, with a moment for its first paint.
inline bool Exposed(QWidget* window)
{
    if (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) return false;
    QTest::qWait(300);
    return true;
}

// A real click on Save with the first group checked, its folder browser
// answered with the folder it shows; the folder it started at (empty when
// no browser came).
inline QString SaveFirstGroupWhereTheBrowserStarts(CZTPLAYDlg& window)
{
    window.SetListRowChecked(0, true);
    QString startedAt;
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (browser == nullptr || !Exposed(browser) || !startedAt.isEmpty()) return;
        startedAt = browser->directory().absolutePath();
        QTimer::singleShot(0,
                           [browser, folder = startedAt.toStdString()] { EXPECT_TRUE(ChooseFolder(browser, folder)); });
    });
    answer.start();
    if (!ClickControl(window, MainCtl::Save)) {
        ADD_FAILURE() << "Save could not be clicked";
        return QString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !startedAt.isEmpty(); }, 10000)) << "Save opened no browser";
    return startedAt;
}

// The names in a folder.
inline std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A dialog a script failed to answer is closed after a while, so that a
// fault fails the test instead of hanging it in the dialog's modal loop.
inline void CloseForgottenDialogs(QTimer& guard)
{
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "a dialog was left open";
        for (int i = 0; i < 4; ++i)
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
    });
    guard.start(60000);
}

// The colour window, opened by a real click on its button; null when none
// came up.
inline CColorAdjustDlg* OpenColourWindow(CZTPLAYDlg& window)
{
    if (!ClickAsXHasIt(window.Control(MainCtl::ColorAdjust))) return nullptr;
    if (!WaitFor([&] { return window.ColorAdjustWindow() != nullptr; }, 5000)) return nullptr;
    CColorAdjustDlg* colour = window.ColorAdjustWindow();
    return QTest::qWaitForWindowExposed(colour) ? colour : nullptr;
}

// The ids of the main window's shown skin buttons that a screen rectangle
// covers, each button where the X server shows it.
inline std::vector<int> SkinButtonsUnder(CZTPLAYDlg& window, const QRect& area)
{
    std::vector<int> covered;
    for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
        const QWidget* button = window.Button(skin.id);
        if (button != nullptr && button->isVisible() && OnScreenAsXHasIt(button).intersects(area))
            covered.push_back(skin.id);
    }
    return covered;
}

inline std::string Ids(const std::vector<int>& ids)
{
    std::string text;
    for (int id : ids) text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

// The colour window, opened by a real click on its button, lies inside the
// screen with its window manager's frame and covers none of the main
// window's skin buttons (a window manager frames it after it shows, and it
// is placed again then), and a real click on its button closes it again.
// `corner`: where the window's bottom-right corner leaves room for it, it
// is there, its left edge on the window's right edge, bottoms aligned.
inline void ExpectColourWindowClearOfTheButtons(CZTPLAYDlg& window, const QRect& screen, bool corner,
                                                const std::string& shot)
{
    ASSERT_EQ(window.screen()->availableGeometry(), screen);
    const QRect main = xinput::XGeometry(window.winId());
    ASSERT_TRUE(screen.contains(main)) << "the main window at " << main.x() << "," << main.y();
    QPointer<CColorAdjustDlg> colour = OpenColourWindow(window);
    ASSERT_FALSE(colour.isNull());
    const unsigned long id = colour->winId();
    QRect frame;
    std::vector<int> covered;
    const auto placed = [&] {
        frame = xinput::XFrameGeometry(id);
        covered = SkinButtonsUnder(window, frame);
        const bool atCorner = frame.topLeft() == QPoint(main.right() + 1, main.bottom() + 1 - frame.height());
        return screen.contains(frame) && covered.empty() && (atCorner || !corner);
    };
    EXPECT_TRUE(WaitFor(placed, 3000)) << "at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                       << frame.height() << " beside the main window at " << main.x() << "," << main.y()
                                       << ", over the buttons " << Ids(covered);
    // And stays there.
    const QRect there = frame;
    QTest::qWait(300);
    EXPECT_EQ(xinput::XFrameGeometry(id), there);
    EXPECT_EQ(xinput::XGeometry(id).size(), QSize(CColorAdjustDlg::kWidth, CColorAdjustDlg::kHeight));
    EXPECT_TRUE(GrabScreen().save(Artifact(shot)));

    ASSERT_TRUE(ClickAsXHasIt(window.Button(MainCtl::ColorAdjust)));
    EXPECT_TRUE(WaitFor([&] { return colour.isNull(); }, 3000)) << "its button did not close it";
    EXPECT_FALSE(xinput::IsViewable(id));
}

// A folder of its own, the drive table over an empty sysfs and the test's
// card images, and a card of two groups of two-channel recordings.
class MainWindowXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(g_noRealDisks);
        SetUiLangId(1033);
        unsetenv("VELKOR_CARD_IMAGES");
    }
    void TearDown() override
    {
        window.reset();
        unsetenv("VELKOR_CARD_IMAGES");
        SetUiLangId(1033);
    }

    void MakeCard(const RecordingSpec& base = RecordingSpec())
    {
        RecordingCardBuilder card;
        RecordingSpec spec = base;
        spec.seconds = 4;
        card.AddGroup(1, 2, spec);
        spec.group = 2;
        RecordingCardBuilder::AddSeconds(spec.startTime, 600);
        card.AddGroup(2, 2, spec);
        ASSERT_TRUE(card.Save(CardPath().string()));
    }
    fs::path CardPath() const { return dir / "card.img"; }
    void UseCard() { setenv("VELKOR_CARD_IMAGES", CardPath().c_str(), 1); }
    std::string SettingsPath() const { return (dir / "Default_Folder.ini").string(); }

    // The window made by the test (a scripted one), or the plain one.
    void Open(std::unique_ptr<CZTPLAYDlg> made = nullptr)
    {
        window = made ? std::move(made) : std::make_unique<CZTPLAYDlg>(SettingsPath());
        window->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }

    // As exec() runs the program's window: application-modal, shown, and
    // placed and mapped where the X server has it (a window manager does
    // that in its own time; the server counts in its pixels, Qt's are as
    // many times larger as the screen's scale).
    void OpenModal()
    {
        window = std::make_unique<CZTPLAYDlg>(SettingsPath());
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(WaitFor(
            [&] { return xinput::XGeometry(window->winId()).topLeft() == window->pos() * window->devicePixelRatioF(); },
            5000));
        QTest::qWait(300);
    }

    // The video view's rectangle on the screen.
    QRect ViewOnScreen() const { return OnScreen(window->Display(1)); }

    std::string Name() const { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

    fs::path dir = TestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<CZTPLAYDlg> window;
};

}  // namespace main_window_xvfb
