// The link label opens its link once per click, never an empty link, and
// only for a click that ends on it.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/widgets/CLabelHyperLink.h"

using namespace skintest;

TEST(CLabelHyperLinkTest, OpensOncePerClickAndNeverAnEmptyLink)
{
    CLabelHyperLink link;
    link.resize(120, 16);
    std::vector<QUrl> opened;
    link.SetOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    auto click = [&](QPoint releaseAt) {
        Press(&link, QPoint(5, 5));
        Release(&link, releaseAt);
    };
    click(QPoint(6, 6));
    EXPECT_TRUE(opened.empty()) << "no link set";
    link.SetLink(QStringLiteral("   "));
    click(QPoint(6, 6));
    EXPECT_TRUE(opened.empty());

    link.SetLink(QStringLiteral("https://example.com/help"));
    click(QPoint(6, 6));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com/help")));
    click(QPoint(300, 6));
    EXPECT_EQ(opened.size(), 1u) << "released off the label";
    // A double click: press, release, double-click press, release.
    click(QPoint(6, 6));
    Mouse(&link, QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    Release(&link, QPoint(5, 5));
    EXPECT_EQ(opened.size(), 2u);
    // A right click opens nothing.
    Mouse(&link, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    Mouse(&link, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(opened.size(), 2u);
    // A local file path becomes a file link.
    link.SetLink(QStringLiteral("/tmp/manual.pdf"));
    click(QPoint(6, 6));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[2].isLocalFile());
}
