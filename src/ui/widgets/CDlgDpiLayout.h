// Lays a dialog out again from its template as at a given resolution, so
// that it keeps the template's pixel size and control places whatever the
// desktop's font settings: the dialog gets the template's font at that
// resolution, its client area the template's size in the font's dialog base
// units (the frame is the window manager's), and each control its template
// rectangle and the control font (one point-half taller).
//
// Controls are matched to the template's items in creation order: the
// dialog's direct child widgets are searched from the first for the first
// item, and from the one after the previous match for each later item; a
// child's control id is the one SetControlId gave it. The pass stops at the
// first item without a control; later items keep their places.
//
// Each dialog set-up holds one object: Reset, Apply, and Restore when the
// set-up ends, which gives the dialog its previous font back (the controls
// keep theirs). UI thread only. The object does not own the window; fonts
// are values.
#pragma once

#include <functional>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "ui/logic/DlgLayoutMath.h"
#include "ui/logic/DlgTemplate.h"

class CDlgDpiLayout {
public:
    struct FontMetrics {
        int extent52 = 0;  // width of the 52 letters
        int height = 0;    // ascent + descent
    };
    using Measure = std::function<FontMetrics(const QFont&)>;

    CDlgDpiLayout() = default;
    // measure: the metrics of a font (tests pin them); QFontMetrics without.
    explicit CDlgDpiLayout(Measure measure) : m_measure(std::move(measure)) {}

    void Reset();
    // The template of that id (see FindDlgTemplate); an unknown id does
    // nothing but the restore of an earlier window.
    void Apply(QWidget* window, int templateId, double dpi);
    void Apply(QWidget* window, const DlgTemplate& dialog, double dpi);
    void Restore();

    int TemplateId() const { return m_templateId; }
    QWidget* Window() const { return m_window; }
    const QFont& DialogFont() const { return m_dialogFont; }
    const QFont& ControlFont() const { return m_controlFont; }
    DlgLayoutMath::BaseUnits Units() const { return m_units; }

    // The font a template's font makes at a height (negative, in pixels as
    // the platform's heights); "Microsoft Sans Serif" is Liberation Sans,
    // whose widths match it.
    static QFont MakeFont(const DlgTemplateFont& font, int height);
    static FontMetrics MeasureFont(const QFont& font);

    // The control id a widget answers to in the pass (a property of it).
    static void SetControlId(QWidget* control, int id);
    // The id, or kNoControlId for a widget that has none.
    static int ControlId(const QWidget* control);
    static constexpr int kNoControlId = -0x7FFFFFFF;

private:
    Measure m_measure;
    int m_templateId = 0;
    QPointer<QWidget> m_window;
    QFont m_dialogFont;
    QFont m_controlFont;
    QFont m_previousFont;
    DlgLayoutMath::BaseUnits m_units;
};
