// The skinned dialog's drag rules; see SkinDragGesture.h.
#include "ui/logic/SkinDragGesture.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool WithinAPixel(SkinDragGesture::Point a, SkinDragGesture::Point b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

}  // namespace

void SkinDragGesture::Press(Point pointer, Point window)
{
    m_state = State::Armed;
    m_noWindowManager = false;
    m_pressPointer = pointer;
    m_pressWindow = window;
}

SkinDragGesture::Step SkinDragGesture::Move(Point pointer, Point made, Point believed, bool leftHeld, int dragDistance)
{
    if (!leftHeld) {
        m_state = State::Idle;
        return Step::None;
    }
    switch (m_state) {
    case State::Armed: {
        const int way = std::abs(pointer.x - m_pressPointer.x) + std::abs(pointer.y - m_pressPointer.y);
        // The floor of 1 keeps a press that has not moved from starting the drag when the distance
        // is 0 or less. With a distance of 10, 6 across and 4 down is just enough.
        if (way < std::max(dragDistance, 1)) return Step::None;
        m_state = State::Following;
        break;
    }
    case State::Following:
        // Reached from the second qualifying move on, since the one that passes the distance
        // answers Follow. A refused hand-over sets m_noWindowManager, which bars another try until
        // the next Press.
        if (!m_noWindowManager && made == believed && WithinAPixel(made, WindowFor(pointer))) {
            m_state = State::Handing;
            return Step::HandToSystem;
        }
        break;
    case State::Idle:
    case State::Handing:
        return Step::None;
    }
    return Step::Follow;
}

void SkinDragGesture::SystemMoveStarted(bool taken)
{
    // An answer that comes after a release or a new press has changed the state is dropped, so it
    // cannot revive an ended gesture.
    if (m_state != State::Handing) return;
    if (taken) {
        m_state = State::Idle;
        return;
    }
    m_state = State::Following;
    m_noWindowManager = true;
}

SkinDragGesture::Point SkinDragGesture::WindowFor(Point pointer) const
{
    // Pressed at (100, 50) with the window at (40, 20), a pointer at (110, 55) puts the window at
    // (50, 25).
    return {m_pressWindow.x + pointer.x - m_pressPointer.x, m_pressWindow.y + pointer.y - m_pressPointer.y};
}
