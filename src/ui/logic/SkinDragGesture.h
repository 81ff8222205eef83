// The drag of a skinned dialog's background, without a toolkit: a left
// press arms it; the pointer moved by at least the drag distance (the
// toolkit's start-drag distance, counted as the sum of the two axes) with
// the left button still held starts the move, once per press. A press and
// release without such a move is a click, and two of them a double click:
// the tremble of a hand (a pixel or two) moves nothing.
//
// From then on the window stays under the pointer as at the press: its
// place at the press plus the pointer's way since. The dialog first moves
// it itself, and hands the move to the window manager (the toolkit's
// system move) at the first pointer event that finds the window within a
// pixel of that place, as the window system had it when the event was
// made and as the toolkit believes it now: a window manager keeps the
// window's offset from the pointer of the event it takes the move at, so
// taken any earlier the window would trail the pointer by the way it has
// not followed yet (the drag distance at least), and taken while the
// toolkit's idea of the window's place is behind the window system's it
// would jump by the difference. Where no window manager takes the move the
// dialog moves the window until the release.
//
// Only a press that the dialog itself took arms it: a press that a child
// kept (the picture, a button), any release, seen by the dialog or not,
// and a double click end it, so that a later move that a child leaves to
// the dialog with the button held never moves the window from an old press.
//
// One thread (the UI thread); CLmSkinDialog holds it by value and feeds it
// the pointer and the window's place in screen coordinates.
#pragma once

class SkinDragGesture {
public:
    struct Point {
        int x = 0;
        int y = 0;
        bool operator==(const Point&) const = default;
    };
    enum class Step {
        None,          // nothing to do: no move under way, or not far enough yet
        Follow,        // place the window at WindowFor(pointer)
        HandToSystem,  // start the window manager's move; answer SystemMoveStarted
    };

    // A left press on the background with the pointer and the window's
    // top-left corner where they are; a new press forgets an old gesture.
    void Press(Point pointer, Point window);
    // The pointer at `pointer`, `leftHeld` the left button is down. `made`
    // is the window's place when the window system made the event (the
    // pointer less its place in the window), `believed` the toolkit's idea
    // of it now. A move without the button ends the gesture (its release
    // went elsewhere, as it does to a window manager that moved the window).
    Step Move(Point pointer, Point made, Point believed, bool leftHeld, int dragDistance);
    // The answer to HandToSystem: true, the window manager moves the window
    // from now on (the gesture ends); false, there is none, and the dialog
    // follows the pointer (the caller places the window at WindowFor).
    void SystemMoveStarted(bool taken);
    // A left release anywhere in the window, seen by the dialog or not.
    void Release() { m_state = State::Idle; }
    // A press in the window that the dialog did not take (a child kept it),
    // or any press before the dialog's own handling sees it.
    void PressElsewhere() { m_state = State::Idle; }
    // A double click: the window's view switches, nothing moves.
    void DoubleClick() { m_state = State::Idle; }

    // The window's top-left corner for the pointer at `pointer`.
    Point WindowFor(Point pointer) const;

    bool Armed() const { return m_state == State::Armed; }
    // The dialog moves the window (before a hand-over, or without a manager).
    bool Following() const { return m_state == State::Following; }

private:
    enum class State { Idle, Armed, Following, Handing };
    State m_state = State::Idle;
    bool m_noWindowManager = false;
    Point m_pressPointer;
    Point m_pressWindow;
};
