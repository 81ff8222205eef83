// The skin button's states without a toolkit: its kind (push, check or
// radio, from the style it is declared with), its own check state, hover
// (the pointer has come over it) and mouse-down (a left press taken on it
// and not yet released), the rules that move them, and the picture that
// each state shows. CLmSkinButton keeps one and feeds it the pointer, the
// keys, the focus and the check messages; the pressed look while the
// button is held (the pointer over it) is the toolkit button's.
//
// One thread (the UI thread); the button holds it by value.
#pragma once

#include <vector>

class SkinButtonState {
public:
    enum Kind { KIND_PUSH = 0, KIND_CHECK = 2, KIND_RADIO = 4 };

    // The kind by the style's type bits (BS_PUSHBUTTON 0, BS_AUTOCHECKBOX
    // 3, BS_AUTORADIOBUTTON 9, ...): both low bits set gives check, else
    // bits 0 and 3 set gives radio, anything else push.
    static int KindFromStyle(unsigned style);
    void SetKind(int kind) { m_kind = kind; }
    int Kind() const { return m_kind; }

    // The check message: a push button stays unchecked. True when a radio
    // button is now checked: the other members of its group are to be
    // un-checked.
    bool SetCheck(int check);
    int GetCheck() const { return m_checked ? 1 : 0; }
    // A sibling's un-check; true when it cleared the check.
    bool Uncheck();
    // A release over the button, or Space: a check button toggles, a radio
    // button is checked. The answer is SetCheck's.
    bool ActAsReleasedOver();

    // A left press clears hover; true when it was set.
    bool Press();
    // The toolkit took the press (it shows the button pressed): mouse down.
    void PressTaken() { m_mouseDown = true; }
    // The pointer over the button (a move inside it, or its entry) sets
    // hover unless a press is held; true when that set it.
    bool PointerOver();
    // The pointer left; true when that cleared hover.
    bool Leave();
    // A left release ends the press; true when one was held.
    bool Release();
    // The focus went away: ends a held press; true when one was held.
    bool FocusLost() { return Release(); }

    bool Checked() const { return m_checked; }
    bool Hover() const { return m_hover; }
    bool MouseDown() const { return m_mouseDown; }

    // The picture of a state: disabled 3 over all, pressed or checked 2,
    // hover 1, else 0.
    static int FrameFor(bool disabled, bool pressed, bool checked, bool hover);
    int Frame(bool disabled, bool pressed) const { return FrameFor(disabled, pressed, m_checked, m_hover); }

    // The members of a group of `count` told of a radio button's check,
    // from the member `self` on in group order, the button itself left out
    // (none when it is not a member).
    static std::vector<int> UncheckOrder(int self, int count);

private:
    int m_kind = KIND_PUSH;
    bool m_checked = false;
    bool m_hover = false;
    bool m_mouseDown = false;
};
