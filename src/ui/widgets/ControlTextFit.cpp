// The room of each kind of control comes from the widget's own style, so a
// style sheet's title offsets and the style's button and list margins count.
#include "ui/widgets/ControlTextFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

namespace {

// Left for the frame's corner after a group title.
constexpr int kGroupTitleEnd = 4;
// Kept free inside a button's contents and a list's field.
constexpr int kButtonInset = 4;
constexpr int kListInset = 2;

int PixelSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize(); }

// A list's popup keeps the base font (the style widens it to its items).
void FitPopup(QComboBox* list, const QFont& base) { list->view()->setFont(base); }

}  // namespace

int ControlTextFit::Room(const QWidget* control)
{
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        return group->width() - kGroupTitleEnd - label.left();
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width() - kButtonInset;
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->contentsRect().width();
    if (auto* list = qobject_cast<const QComboBox*>(control)) {
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        opt.editable = list->isEditable();
        opt.frame = list->hasFrame();
        return list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width() -
               kListInset;
    }
    return -1;
}

QString ControlTextFit::ShownText(const QWidget* control)
{
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    if (auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return QString();
}

void ControlTextFit::Fit(QWidget* control, const QFont& base)
{
    if (control == nullptr) return;
    const int room = Room(control);
    if (room < 0) return;
    const QString text = ShownText(control);
    const auto fits = [&](const QFont& font) { return QFontMetrics(font).horizontalAdvance(text) <= room; };
    QFont font = base;
    if (!fits(font)) {
        // Narrower first, so the text keeps the height of its neighbours;
        // then smaller.
        for (int stretch = 99; stretch >= kMinStretch && !fits(font); --stretch) font.setStretch(stretch);
        for (int size = PixelSize(base) - 1; size >= kMinPixelSize && !fits(font); --size) font.setPixelSize(size);
    }
    control->setFont(font);
    if (auto* list = qobject_cast<QComboBox*>(control)) FitPopup(list, base);
}
