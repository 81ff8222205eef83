// The skin button's states on their own: scripts of pointer, key, focus
// and check events for each kind, with the states and the picture they
// leave, who is told of a radio button's check, and the kinds by style.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/logic/SkinButtonState.h"

namespace {

// Runs a script of events as the button feeds them in:
//   o  the pointer over the button      l  the pointer leaves
//   p  a left press the toolkit takes   r  the release over the button
//   R  the release off the button       s  the Space key
//   f  the focus goes                   1, 0  the check message
//   u  a sibling's un-check
// Answers how often a radio check was to be told to the group.
int RunScript(SkinButtonState& b, const std::string& script)
{
    int told = 0;
    for (char e : script) {
        switch (e) {
        case 'o':
            b.PointerOver();
            break;
        case 'l':
            b.Leave();
            break;
        case 'p':
            b.Press();
            b.PressTaken();
            break;
        case 'r':
            if (b.MouseDown() && b.ActAsReleasedOver()) ++told;
            b.Release();
            break;
        case 'R':
            b.Release();
            break;
        case 's':
            if (b.ActAsReleasedOver()) ++told;
            break;
        case 'f':
            b.FocusLost();
            break;
        case '1':
        case '0':
            if (b.SetCheck(e - '0')) ++told;
            break;
        case 'u':
            b.Uncheck();
            break;
        default:
            ADD_FAILURE() << "unknown event " << e;
        }
    }
    return told;
}

}  // namespace

TEST(SkinButtonStateTest, EventScripts)
{
    using S = SkinButtonState;
    struct Case {
        int kind;
        const char* script;
        bool checked, hover, mouseDown;
        int told;
        int frame;  // enabled, not shown pressed
    };
    const Case cases[] = {
        {S::KIND_PUSH, "o", false, true, false, 0, 1},
        {S::KIND_PUSH, "op", false, false, true, 0, 0},   // a press clears the hover
        {S::KIND_PUSH, "pol", false, false, true, 0, 0},  // no hover while held
        {S::KIND_PUSH, "por", false, false, false, 0, 0},
        {S::KIND_PUSH, "1", false, false, false, 0, 0},   // a push button stays unchecked
        {S::KIND_PUSH, "pf", false, false, false, 0, 0},  // the focus ends the press
        {S::KIND_CHECK, "pr", true, false, false, 0, 2},  // toggled before the click is reported
        {S::KIND_CHECK, "prpr", false, false, false, 0, 0},
        {S::KIND_CHECK, "pR", false, false, false, 0, 0},  // released off the button: unchanged
        {S::KIND_CHECK, "s", true, false, false, 0, 2},    // Space acts as a release over it
        {S::KIND_CHECK, "r", false, false, false, 0, 0},   // a release without a press
        {S::KIND_CHECK, "1u", false, false, false, 0, 0},
        {S::KIND_RADIO, "pr", true, false, false, 1, 2},
        {S::KIND_RADIO, "prpr", true, false, false, 2, 2},  // a checked radio button stays checked
        {S::KIND_RADIO, "1u", false, false, false, 1, 0},   // a sibling un-checks it
        {S::KIND_RADIO, "10", false, false, false, 1, 0},
        {S::KIND_RADIO, "ol", false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SkinButtonState b;
        b.SetKind(c.kind);
        EXPECT_EQ(RunScript(b, c.script), c.told) << c.kind << " " << c.script;
        EXPECT_EQ(b.Checked(), c.checked) << c.kind << " " << c.script;
        EXPECT_EQ(b.GetCheck(), c.checked ? 1 : 0) << c.kind << " " << c.script;
        EXPECT_EQ(b.Hover(), c.hover) << c.kind << " " << c.script;
        EXPECT_EQ(b.MouseDown(), c.mouseDown) << c.kind << " " << c.script;
        EXPECT_EQ(b.Frame(false, false), c.frame) << c.kind << " " << c.script;
        EXPECT_EQ(b.Frame(true, false), 3) << c.kind << " " << c.script;
    }
}

TEST(SkinButtonStateTest, EachChangeAnswersWhetherItChangedSomething)
{
    SkinButtonState b;
    b.SetKind(SkinButtonState::KIND_CHECK);
    EXPECT_TRUE(b.PointerOver());
    EXPECT_FALSE(b.PointerOver());
    EXPECT_TRUE(b.Press());
    EXPECT_FALSE(b.Press());
    b.PressTaken();
    EXPECT_FALSE(b.PointerOver());
    EXPECT_TRUE(b.Release());
    EXPECT_FALSE(b.Release());
    EXPECT_FALSE(b.FocusLost());
    EXPECT_FALSE(b.Uncheck());
    b.SetCheck(1);
    EXPECT_TRUE(b.Uncheck());
    EXPECT_FALSE(b.Leave());
}

TEST(SkinButtonStateTest, WhoHearsOfARadioCheck)
{
    struct Case {
        int self, count;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 3, {1, 2}}, {1, 4, {2, 3, 0}}, {3, 4, {0, 1, 2}}, {0, 1, {}}, {-1, 3, {}}, {3, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinButtonState::UncheckOrder(c.self, c.count), c.order) << c.self << " of " << c.count;
}

TEST(SkinButtonStateTest, KindsByStyle)
{
    struct Case {
        unsigned style;
        int kind;
    };
    const Case cases[] = {
        {0, SkinButtonState::KIND_PUSH},        {1, SkinButtonState::KIND_PUSH},   // BS_DEFPUSHBUTTON
        {2, SkinButtonState::KIND_PUSH},        {3, SkinButtonState::KIND_CHECK},  // BS_AUTOCHECKBOX
        {9, SkinButtonState::KIND_RADIO},       {0xB, SkinButtonState::KIND_CHECK},
        {0x10009, SkinButtonState::KIND_RADIO},  // other style bits do not count
    };
    for (const Case& c : cases) EXPECT_EQ(SkinButtonState::KindFromStyle(c.style), c.kind) << c.style;
}
