// The About box: a small modal dialog with the program's icon, its version
// line (the same in every language), the edition line and an OK button; the
// title and the button follow the UI language. Laid out from its template
// (235 x 55 dialog units, 9-point font) by the dialog re-layout at 96 dots
// per inch when it is first shown. Two controls of the template (a text and
// a bitmap) exist but stay hidden.
//
// UI thread only. The caller owns the dialog; the dialog owns its controls.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 100;
    // Control ids of the template.
    static constexpr int kIcon = 1122;
    static constexpr int kVersion = 1121;
    static constexpr int kEdition = 1135;
    static constexpr int kOk = 1;
    static constexpr int kLink = 1136;
    static constexpr int kBitmap = 1123;
    static constexpr const char* kVersionText = "Velkor Player Version 5.83 Release";
    static constexpr const char* kEditionText = "Linux edition";

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The control of a template id, or null.
    QWidget* Control(int id) const;

    void setVisible(bool visible) override;

private:
    void OnInitDialog();
    void SetVersionTexts();

    QLabel* m_icon = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_edition = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_bitmap = nullptr;
    bool m_initialised = false;
};
