// Measures the texts that a window draws in rooms of fixed size against
// those rooms, as a person sees them: each text in the font its control
// draws it with, without its trailing blanks (they show nothing). The
// rooms come from the widgets' own style: a group box's title must leave
// as much of the frame line after it as before it; a label's text must end
// inside its contents and inside the window; a push button's text inside
// its contents less 2 pixels a side; a check box's or radio button's text
// beside its indicator; every item of a list inside its closed field (when
// chosen) and its popup; a transparent static's text on one line of its
// rectangle. A label that wraps its words must hold all its lines. Test thread (the UI thread of the tests); holds
// nothing.
#pragma once

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CTransStatic.h"

namespace text_rooms {

inline QString WithoutTrailingBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

inline int InkWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(WithoutTrailingBlanks(text));
}

// The texts that need more than their room, each as "name: text (needed >
// room)".
class Clipped {
public:
    void Check(const std::string& name, const QString& text, int needed, int room)
    {
        if (needed > room)
            m_texts.push_back(name + ": " + text.toStdString() + " (" + std::to_string(needed) + " > " +
                              std::to_string(room) + ")");
    }
    // A text drawn in `font` in a room `room` pixels wide.
    void CheckText(const std::string& name, const QString& text, const QFont& font, int room)
    {
        Check(name, text, InkWidth(font, text), room);
    }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
};

// A control's name in the reports: its template id, else its class.
inline std::string NameOf(const QWidget* w)
{
    const int id = CDlgDpiLayout::ControlId(w);
    return id != CDlgDpiLayout::kNoControlId ? std::to_string(id) : std::string(w->metaObject()->className());
}

inline void CheckGroup(Clipped& out, const QGroupBox* group)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    out.Check(NameOf(group), group->title(), label.right() + 1, group->width() - label.left());
}

inline void CheckList(Clipped& out, QComboBox* list)
{
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    opt.editable = false;
    opt.frame = true;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list);
    // Each item as the closed field shows it once chosen, and in the open
    // popup.
    const int shown = list->currentIndex();
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentIndex(i);
        out.CheckText(NameOf(list), list->itemText(i), list->font(), field.width() - 2);
    }
    list->setCurrentIndex(shown);
    list->showPopup();
    const int popupRoom = list->view()->viewport()->width() - 8;
    for (int i = 0; i < list->count(); ++i)
        out.CheckText(NameOf(list) + " popup", list->itemText(i), list->view()->font(), popupRoom);
    list->hidePopup();
}

inline void CheckControl(Clipped& out, QWidget* window, QWidget* w)
{
    const std::string name = NameOf(w);
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        CheckGroup(out, group);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
        out.CheckText(name, button->text(), button->font(), contents.width() - 4);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
        out.CheckText(name, box->text(), box->font(), contents.width());
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = radio->text();
        const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
        out.CheckText(name, radio->text(), radio->font(), contents.width());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        const QRect contents = label->contentsRect();
        if (label->wordWrap()) {
            const QRect lines =
                QFontMetrics(label->font())
                    .boundingRect(QRect(0, 0, contents.width(), 0x10000), Qt::TextWordWrap, label->text());
            out.Check(name, label->text(), lines.width(), contents.width());
            out.Check(name + " lines", label->text(), lines.height(), contents.height());
            return;
        }
        out.CheckText(name, label->text(), label->font(), contents.width());
        out.CheckText(name + " at the window's edge", label->text(), label->font(),
                      window->width() - label->x() - contents.left());
    } else if (auto* text = qobject_cast<CTransStatic*>(w)) {
        if (!text->GetBitmap().isNull()) return;
        out.CheckText(name, text->GetWindowText(), text->font(), text->width());
        out.Check(name + " line height", text->GetWindowText(), QFontMetrics(text->font()).height(), text->height());
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        CheckList(out, list);
    }
}

// The texts of the window's visible controls (its direct children that
// show inside it) that do not fit their rooms.
inline std::vector<std::string> ClippedTexts(QWidget* window, Clipped out = {})
{
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || !window->rect().intersects(w->geometry())) continue;
        CheckControl(out, window, w);
    }
    return out.Texts();
}

}  // namespace text_rooms
