// Fits a control's text into the room the control gives it. A window laid
// out with fixed control sizes has room for the English texts the sizes
// were made for, and a translated text can be wider: such a control gets
// its base font narrowed (down to kMinStretch per cent) and, when that is
// not enough, made smaller (down to kMinPixelSize) until the text fits;
// every other control keeps the base font. Group titles, push buttons,
// check boxes, radio buttons, labels, transparent statics and the closed
// field of a list are fitted; a list's popup keeps the base font (the style
// makes it as wide as its items). A label that wraps its words must fit its
// lines in its height as well. Trailing blanks of a text show nothing and
// take no room. UI thread only; holds nothing.
#pragma once

#include <QFont>
#include <QString>

class QWidget;

class ControlTextFit {
public:
    static constexpr int kMinStretch = 85;
    static constexpr int kMinPixelSize = 9;

    // The width in pixels a control leaves for its text, or -1 for a
    // control without one: a group box's title keeps as much of the frame
    // line after it as before it; a push button's contents, a check box's
    // or radio button's text beside the indicator, a label's contents, a
    // static's whole width, a list's closed field.
    static int Room(const QWidget* control);
    // The text the control shows in that room (a list's current item).
    static QString ShownText(const QWidget* control);
    // base: the font the control has when its text fits.
    static void Fit(QWidget* control, const QFont& base);
};
