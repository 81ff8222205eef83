// The About box offscreen: its texts in English and Japanese (the title and
// the button follow the language, the version line does not), the hidden
// controls, the places of the template's controls at 96 dots per inch, and
// a screenshot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/windows/CAboutDlg.h"
#include "common/UiText.h"
#include "ui/widgets/CDlgDpiLayout.h"

namespace {

// Labels and push buttons have no common base with a text, so each kind is tried in turn. Any
// other widget, or a null pointer, gives an empty string, which fails the comparison with the
// expected text.
QString Text(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    return {};
}

}  // namespace

TEST(CAboutDlgTest, TextsFollowTheLanguageButTheVersionLine)
{
    const struct {
        uint16_t lang;
        const char* title;
        const char* ok;
    } cases[] = {
        {1033, "&About VelkorPlayer", "Ok"},
        {1041, "VelkorPlayer のバージョン情報(&A)", "決定"},
    };
    // The language is set before the dialog is built, so each round makes a dialog of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        SetUiLangId(c.lang);
        CAboutDlg dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(Text(dlg.Control(CAboutDlg::kOk)), QString::fromUtf8(c.ok));
        EXPECT_EQ(Text(dlg.Control(CAboutDlg::kVersion)), "Velkor Player Version 5.83 Release");
        EXPECT_EQ(Text(dlg.Control(CAboutDlg::kEdition)), "Linux edition");
        // Visibility tells something only once the dialog itself is shown: before that isVisible()
        // is false for every child.
        EXPECT_FALSE(dlg.Control(CAboutDlg::kLink)->isVisible());
        EXPECT_FALSE(dlg.Control(CAboutDlg::kBitmap)->isVisible());
        EXPECT_TRUE(dlg.Control(CAboutDlg::kIcon)->isVisible());
        EXPECT_TRUE(static_cast<QPushButton*>(dlg.Control(CAboutDlg::kOk))->isDefault());
        if (c.lang == 1041) {
            const QString path = qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/about-1041.png");
            EXPECT_TRUE(dlg.grab().save(path)) << path.toStdString();
        }
        // A real click on Ok must close the dialog as accepted. The dialog was opened with show(),
        // so no modal loop returns the answer and it is read from result().
        QTest::mouseClick(dlg.Control(CAboutDlg::kOk), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // The language outlives the dialogs, so it goes back to English for whatever runs next in the
    // process.
    SetUiLangId(1033);
}

TEST(CAboutDlgTest, ControlsAtTheTemplatesDialogUnits)
{
    SetUiLangId(1033);
    CAboutDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The base units of the template's 9-point font at 96 dots per inch.
    DlgTemplateFont font{9, 400, false, "Microsoft Sans Serif"};
    const int height = DlgLayoutMath::DialogFontHeight(9, 96.0);
    // The expected pixels are worked out from the font as this machine measures it, so the test
    // holds with a substitute font too.
    const CDlgDpiLayout::FontMetrics m = CDlgDpiLayout::MeasureFont(CDlgDpiLayout::MakeFont(font, height));
    const DlgLayoutMath::BaseUnits units = DlgLayoutMath::BaseUnitsFor(m.extent52, m.height);
    // A template's horizontal units are quarters of the base width and its vertical ones eighths
    // of the base height, so one factor would not do for both.
    auto px = [&](int x, int y, int cx, int cy) {
        const DlgLayoutMath::PixelRect r = DlgLayoutMath::ToPixels(units, x, y, cx, cy);
        return QRect(r.x, r.y, r.width, r.height);
    };
    // Only the size is compared, since the template's origin says nothing of where the window
    // stands.
    EXPECT_EQ(dlg.size(), px(0, 0, 235, 55).size());
    EXPECT_EQ(dlg.Control(CAboutDlg::kIcon)->geometry(), px(11, 17, 20, 20));
    EXPECT_EQ(dlg.Control(CAboutDlg::kVersion)->geometry(), px(40, 10, 119, 8));
    EXPECT_EQ(dlg.Control(CAboutDlg::kEdition)->geometry(), px(40, 25, 172, 8));
    EXPECT_EQ(dlg.Control(CAboutDlg::kOk)->geometry(), px(178, 7, 50, 15));
}
