// The room of each kind of control comes from the widget's own style, so a
// style sheet's title offsets and the style's button and list margins count.
#include "ui/widgets/ControlTextFit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include "ui/widgets/CTransStatic.h"

namespace {

// Kept free inside a button's contents and a list's field.
constexpr int kButtonInset = 4;
constexpr int kListInset = 2;

// What a text's glyphs take; trailing blanks show nothing.
int InkWidth(const QFont& font, const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return QFontMetrics(font).horizontalAdvance(text.left(end));
}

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
        // The label's padding around the title, then as much frame after
        // the label as before it.
        const int padding = label.width() - group->fontMetrics().horizontalAdvance(group->title());
        return group->width() - 2 * label.left() - padding;
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width() - kButtonInset;
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
    }
    if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio).width();
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->contentsRect().width();
    if (auto* text = qobject_cast<const CTransStatic*>(control)) return text->GetBitmap().isNull() ? text->width() : -1;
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
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* text = qobject_cast<const CTransStatic*>(control)) return text->GetWindowText();
    if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
    return QString();
}

void ControlTextFit::Fit(QWidget* control, const QFont& base)
{
    if (control == nullptr) return;
    const int room = Room(control);
    if (room < 0) return;
    const QString text = ShownText(control);
    // A label that wraps its words fits when its longest line does and all
    // its lines fit its height.
    const auto* wrapped = qobject_cast<const QLabel*>(control);
    if (wrapped != nullptr && !wrapped->wordWrap()) wrapped = nullptr;
    const auto fits = [&](const QFont& font) {
        if (wrapped == nullptr) return InkWidth(font, text) <= room;
        const QRect lines = QFontMetrics(font).boundingRect(QRect(0, 0, room, 0x10000), Qt::TextWordWrap, text);
        return lines.width() <= room && lines.height() <= wrapped->contentsRect().height();
    };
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
