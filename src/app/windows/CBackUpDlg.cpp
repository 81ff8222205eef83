// The backup dialog's widgets and their wiring to its logic; see
// CBackUpDlg.h.
#include "app/windows/CBackUpDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "app/logic/BackUpDlgIds.h"
#include "app/logic/BackUpDlgTemplate.h"
#include "app/logic/GroupOperations.h"
#include "app/logic/MainIds.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/widgets/CentredMessageBox.h"
#include "ui/widgets/ControlTextFit.h"
#include "ui/widgets/SkinArt.h"

namespace {

// The logic's strings are taken as UTF-8, which is how fromStdString decodes them.
QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kIconId = 133;
// The close box in the skin's title band (not part of the template's
// layout: placed after it).
constexpr int kCloseBox = 2;

// Texts on the skin: light on its dark bands.
const QColor kSkinText(0xE8, 0xEC, 0xF2);

}  // namespace

// The logic receives this object as its view while the dialog is still being built. No widget
// exists until CreateControls runs at the end of the body, and no size or fitted text before
// OnInitDialog.
CBackUpDlg::CBackUpDlg(GroupOperations& ops, QWidget* parent)
    : CLmSkinDialog(parent, kBackUpDlgTemplateId), m_logic(std::make_unique<BackUpDlgLogic>(ops, *this))
{
    // Without a system frame the dialog has neither a title bar nor a close button, so m_title and
    // the tool button made in CreateControls take their places.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromUtf8(kBackUpDlgTemplate.title));
    setWindowIcon(QIcon(QPixmap::fromImage(velkor::skin::LoadSkinIcon(kIconId))));
    SetSkinBitmap(MainBitmap::Background);
    SetRoundCorners(11, 11);
    CreateControls();
}

// The logic goes first: its end clears the main window's modes unless a
// job started.
CBackUpDlg::~CBackUpDlg() { m_logic.reset(); }

void CBackUpDlg::CreateControls()
{
    using namespace BackUpCtl;
    // Enters a widget under its template id in both places that look it up: the id on the widget
    // itself serves the template layout, the map serves Control(). Returning the widget lets the
    // hidden controls be made and entered in one expression.
    auto add = [this](QWidget* w, int id) {
        CDlgDpiLayout::SetControlId(w, id);
        m_controls[id] = w;
        return w;
    };
    QPalette light = palette();
    light.setColor(QPalette::WindowText, kSkinText);
    light.setColor(QPalette::ButtonText, kSkinText);

    m_title = new QLabel(this);
    add(m_title, Title);
    m_title->setPalette(light);

    m_list = new CColorListCtrl(this);
    add(m_list, List);
    // A new QTreeWidget starts with one column. With none, the first AddColumn fills column 0.
    m_list->setColumnCount(0);
    m_list->SetImageList(velkor::skin::LoadSkinBitmap(MainBitmap::ListIcons), 16);
    m_list->SetHeaderColors(0x4A3C34, 0x231C18);
    m_list->SetColor1(0xFFFFFF);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, QColor(0xF4, 0xF6, 0xF9));
    listPalette.setColor(QPalette::AlternateBase, QColor(0xE6, 0xEA, 0xF0));
    listPalette.setColor(QPalette::Text, Qt::black);
    m_list->setPalette(listPalette);
    m_list->setAlternatingRowColors(true);
    // Filling a new row changes its item several times, and each change would send this signal;
    // m_adding holds them back until AddRow is done. A check mark set by SetRowChecked is not held
    // back.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] {
        if (!m_adding) m_logic->OnItemChanged();
    });

    auto* saveAll = new QCheckBox(this);
    add(saveAll, SaveAll);
    saveAll->setPalette(light);
    // The clicked signal comes from the user only. SetChecked, which the logic calls through the
    // view, does not send it and so cannot run OnSaveAll again.
    connect(saveAll, &QCheckBox::clicked, this, [this] { m_logic->OnSaveAll(); });

    auto* size = new QLabel(this);
    add(size, SizeText);
    size->setPalette(light);

    auto* saveFile = new QPushButton(this);
    add(saveFile, SaveFile);
    saveFile->setDefault(true);
    connect(saveFile, &QPushButton::clicked, this, [this] { m_logic->OnSaveFile(); });

    // Hidden, in the template's order.
    add(new QTreeWidget(this), SecondList);
    add(new QGroupBox(this), ChannelGroup);
    for (int id : {Channel1, Channel2, BothChannels}) add(new QRadioButton(this), id);
    add(new QGroupBox(this), ModeGroup);
    for (int id : {VideoList, GpsLogExport}) add(new QRadioButton(this), id);
    add(new CTextProgressCtrl(this), Progress);
    add(new QComboBox(this), Format);
    add(new QDateEdit(this), DateFrom);
    add(new QTimeEdit(this), TimeFrom);
    add(new QDateEdit(this), DateTo);
    add(new QTimeEdit(this), TimeTo);
    add(new QLineEdit(this), PathEdit);
    add(new QPushButton(this), Select);
    for (int id : {Edit1, Edit2, Edit3, Edit4, Edit5}) add(new QLineEdit(this), id);
    // The template decides which controls are seen and which text they start with. Each of its
    // items needs a widget entered above: the lookup would make a null entry for a missing id, and
    // hiding that would crash.
    for (const DlgItemTemplate& item : kBackUpDlgTemplate.items) {
        QWidget* w = m_controls[item.id];
        if ((item.style & DlgStyle::kVisible) == 0) w->hide();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(QString::fromUtf8(item.text));
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(QString::fromUtf8(item.text));
    }

    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00D7"));
    close->setAutoRaise(true);
    close->setPalette(light);
    close->setFocusPolicy(Qt::NoFocus);
    QFont big = close->font();
    big.setPixelSize(18);
    close->setFont(big);
    // Entered in the map but given no control id, so the template layout does not know it;
    // OnInitDialog places it by hand.
    m_controls[kCloseBox] = close;
    connect(close, &QToolButton::clicked, this, [this] { m_logic->OnClose(); });
}

bool CBackUpDlg::OnInitDialog()
{
    // The order matters: the layout gives sizes and fonts, then the fonts are kept, then the texts
    // are fitted, and only then does the logic set up its view. Texts the logic sets from there on
    // are fitted as they arrive.
    CDlgDpiLayout layout;
    layout.Reset();
    layout.Apply(this, kBackUpDlgTemplate, 96.0);
    QFont bold = m_title->font();
    bold.setBold(true);
    // pixelSize() is -1 for a font sized in points, and the title then takes 14 pixels. A 12 pixel
    // font also becomes 14, by adding 2.
    bold.setPixelSize(bold.pixelSize() > 0 ? bold.pixelSize() + 2 : 14);
    m_title->setFont(bold);
    m_titleFont = bold;
    m_controlFont = layout.ControlFont();
    // Opens FitText, which does nothing before this; the loop below then catches up on the texts
    // set from the template.
    m_laidOut = true;
    for (const auto& [id, control] : m_controls) FitText(control);
    QWidget* close = m_controls[kCloseBox];
    // Measured from the right edge, so it needs the width the layout has set: in a dialog 600 wide
    // the box covers x 570 to 591 and leaves 8 pixels free.
    close->setGeometry(width() - 30, 6, 22, 22);
    const bool open = m_logic->OnInitDialog();
    m_list->SetHeaderOwnerDraw();
    m_list->header()->setStretchLastSection(true);
    layout.Restore();
    return open;
}

int CBackUpDlg::DoModal()
{
    // EndDialog may already have been called during the set-up, when there was no modal loop to
    // end. Running exec() then would show a dialog that is finished, so the stored result is
    // returned instead.
    if (!OnInitDialog() || m_ended) return m_result;
    return exec();
}

QWidget* CBackUpDlg::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// ------------------------------------------------------------- the view

void CBackUpDlg::SetCaption(const std::string& text)
{
    // The window title is kept in step although no frame shows it: MessageBox takes it for a box
    // without a caption.
    setWindowTitle(Q(text));
    m_title->setText(Q(text));
    FitText(m_title);
}

void CBackUpDlg::SetControlText(int id, const std::string& text)
{
    // The casts find the kind of control, since a group box has a title and the others a text. The
    // new text may be longer than the old one, so it is fitted again.
    QWidget* w = Control(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Q(text));
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(text));
    if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(Q(text));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(Q(text));
    FitText(w);
}

void CBackUpDlg::FitText(QWidget* control)
{
    // The font handed over is the one kept from the layout, not the control's present one, so each
    // fit starts from the same size.
    if (m_laidOut) ControlTextFit::Fit(control, control == m_title ? m_titleFont : m_controlFont);
}

void CBackUpDlg::ShowControl(int id, bool show)
{
    if (QWidget* w = Control(id)) w->setVisible(show);
}

void CBackUpDlg::EnableControl(int id, bool enable)
{
    if (QWidget* w = Control(id)) w->setEnabled(enable);
}

void CBackUpDlg::SetChecked(int id, bool checked)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Control(id))) b->setChecked(checked);
}

bool CBackUpDlg::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(Control(id));
    return b != nullptr && b->isChecked();
}

void CBackUpDlg::SetComboItems(int id, const std::vector<std::string>& items, int selection)
{
    auto* combo = qobject_cast<QComboBox*>(Control(id));
    if (combo == nullptr) return;
    // Adding the first item to an empty box selects it by itself, so the wanted selection is set
    // last. An index of -1 leaves nothing selected.
    combo->clear();
    for (const std::string& item : items) combo->addItem(Q(item));
    combo->setCurrentIndex(selection);
}

void CBackUpDlg::SetProgressRange(int id, int lower, int upper, int position)
{
    auto* bar = qobject_cast<CTextProgressCtrl*>(Control(id));
    if (bar == nullptr) return;
    bar->SetRange(lower, upper);
    bar->SetPos(position);
}

void CBackUpDlg::AddColumn(const std::string& title, int width)
{
    // The old count is the new column's index: with two columns present the count grows to 3 and
    // the title goes to column 2.
    const int column = m_list->columnCount();
    m_list->setColumnCount(column + 1);
    QTreeWidgetItem* header = m_list->headerItem();
    header->setText(column, Q(title));
    m_list->setColumnWidth(column, width);
}

int CBackUpDlg::AddRow(const std::string& id, const std::string& start, const std::string& end, int image)
{
    // Stays set until the row is complete, so that the logic does not hear of a half-filled one.
    m_adding = true;
    auto* item = new QTreeWidgetItem(m_list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box only for an item that has a check state, so even an unchecked row needs
    // one.
    item->setCheckState(0, Qt::Unchecked);
    item->setText(0, Q(id));
    item->setText(1, Q(start));
    item->setText(2, Q(end));
    m_list->SetItemImage(item, 0, image);
    m_adding = false;
    return m_list->topLevelItemCount() - 1;
}

int CBackUpDlg::RowCount() const { return m_list->topLevelItemCount(); }

bool CBackUpDlg::IsRowChecked(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    // A row outside the list has no item and counts as unchecked.
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void CBackUpDlg::SetRowChecked(int row, bool checked)
{
    // A real change of state reaches the logic's OnItemChanged through the list's signal, just as
    // a click by the user does.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CBackUpDlg::MessageBox(const std::string& text, const std::string& caption, MainView::Icon icon)
{
    // The set-up may refuse before the dialog is shown: its box then stands
    // over the window the dialog belongs to.
    QWidget* over = isVisible() || parentWidget() == nullptr ? this : parentWidget()->window();
    CentredMessageBox box(over);
    box.setWindowTitle(caption.empty() ? over->windowTitle() : Q(caption));
    box.setText(Q(text));
    switch (icon) {
    case MainView::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MainView::Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MainView::Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case MainView::Icon::None:
        break;
    }
    box.exec();
}

void CBackUpDlg::EndDialog(int result)
{
    // Both members are set before done(), because a call during the set-up has no exec() to carry
    // the result; DoModal reads them instead.
    m_ended = true;
    m_result = result;
    done(result);
}

// ---------------------------------------------------------------- events

void CBackUpDlg::paintEvent(QPaintEvent* event)
{
    if (!isMinimized()) {
        CLmSkinDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QImage icon = velkor::skin::LoadSkinIcon(kIconId);
    painter.drawImage((width() - icon.width() + 1) / 2, (height() - icon.height() + 1) / 2, icon);
}

void CBackUpDlg::closeEvent(QCloseEvent* event)
{
    // Closing is OK (a job, if any, was started by the command button).
    event->ignore();
    m_logic->OnClose();
}

// Escape arrives here. The close box, a close request from the window system and this all lead to
// the logic's OnClose, and the dialog ends only through EndDialog.
void CBackUpDlg::reject() { m_logic->OnClose(); }
