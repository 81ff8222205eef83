// Fits a control's text into the room the control gives it. A dialog laid
// out from its template has fixed control sizes, and a translated text can
// be wider than the English one the sizes were made for: such a control
// gets its base font narrowed (down to kMinStretch per cent) and, when that
// is not enough, made smaller (down to kMinPixelSize) until the text fits;
// every other control keeps the base font. Group titles, push buttons,
// labels and the closed field of a list are fitted; a list's popup keeps
// the base font (the style makes it as wide as its items). UI thread only;
// holds nothing.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

class ControlTextFit {
public:
    static constexpr int kMinStretch = 85;
    static constexpr int kMinPixelSize = 9;

    // The width in pixels a control leaves for its text (the title of a
    // group box up to its frame's end, a push button's contents, a label's
    // contents, a list's closed field), or -1 for a control without one.
    static int Room(const QWidget* control);
    // The text the control shows in that room (a list's current item).
    static QString ShownText(const QWidget* control);
    // base: the font the control has when its text fits.
    static void Fit(QWidget* control, const QFont& base);
};
