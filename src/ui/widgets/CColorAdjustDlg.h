// The colour adjustment window ("Color Adjust"): three sliders for
// brightness (-100..100), contrast (-80..100) and saturation (-100..100)
// that apply to the video while they move, and a Reset button; white text
// on black. Modeless; the owner creates, shows and destroys it.
//
// Opening applies the owner's stored positions. Every slider report and
// Reset applies the positions to the engine, asks a video redraw and
// stores them in the owner, so that a window destroyed without Cancel
// leaves the next opening where this one ended; Esc or the close box
// (Cancel) stores them and hides the window. UI thread only.
#pragma once

#include <QDialog>

class CBitmapSlider;
class CLmSkinButton;
class ColorAdjustOwner;
class QLabel;
class QPushButton;

constexpr int IDC_SLIDER_BRIGHTNESS = 1140;
constexpr int IDC_SLIDER_CONTRAST = 1141;
constexpr int IDC_SLIDER_SATURATION = 1142;
constexpr int IDC_LABEL_BRIGHTNESS = 1146;
constexpr int IDC_LABEL_CONTRAST = 1147;
constexpr int IDC_LABEL_SATURATION = 1148;
constexpr int IDC_LABEL_RESET = 1149;

class CColorAdjustDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 190;
    static constexpr int kHeight = 160;

    explicit CColorAdjustDlg(ColorAdjustOwner* owner, QWidget* parent = nullptr);

    // Relabels the window in the current UI language.
    void SetTexts();

    CBitmapSlider* Slider(int id) const;
    QLabel* Label(int id) const;
    CLmSkinButton* ResetButton() const { return m_reset; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The reset button's handling.
    void OnReset();

protected:
    bool event(QEvent* event) override;
    void reject() override;

private:
    void Apply();
    void Store();

    ColorAdjustOwner* m_owner;
    CBitmapSlider* m_brightness;
    CBitmapSlider* m_contrast;
    CBitmapSlider* m_saturation;
    QLabel* m_labels[4];
    CLmSkinButton* m_reset;
    QPushButton* m_cancel;
};
