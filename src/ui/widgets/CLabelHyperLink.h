// A label that opens its link when clicked (one open per click, a double
// click counting as one); an empty link opens nothing. The opener is
// QDesktopServices::openUrl unless a test or caller injects another.
//
// UI thread only; the widget tree owns the label.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>

class CLabelHyperLink : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit CLabelHyperLink(QWidget* parent = nullptr);

    void SetLink(const QString& link) { m_link = link; }
    QString GetLink() const { return m_link; }
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    // Null restores the desktop's opener.
    void SetOpener(Opener opener);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void OpenLink();

    QString m_text;
    QString m_link;
    Opener m_opener;
    bool m_pressed = false;
};
