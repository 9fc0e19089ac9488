#pragma once
// A card that is one link: a title, up to two muted lines under it, optionally a badge at the
// right, and the "›" mark at the end (a visit of a customer, a barber, a settings entry). The
// whole card is the hit area and the focus stop; it reads as one link named by its texts. A
// route opens in the window; a target with a scheme of its own goes to the system (openLink).

#include <QAbstractButton>

class QHBoxLayout;

namespace vorna {

class WrapLabel;

class LinkCard : public QAbstractButton {
    Q_OBJECT

public:
    LinkCard(const QString &title, const QString &target, QWidget *parent = nullptr);

    QString target() const { return m_target; }
    // A card kept and shown for another entry (a list that reuses its rows) takes its new title
    // and target here.
    void setTitle(const QString &title);
    void setTarget(const QString &target) { m_target = target; }

    // A muted line under the title (at most two lines, then "…"); empty removes it.
    void setDetail(const QString &detail);
    // A widget (a badge, a muted word) between the texts and the "›" mark.
    void setTrailing(QWidget *widget);
    // A widget (an initials badge, an icon) before the texts.
    void setLeading(QWidget *widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshName();

    QString m_target;
    QHBoxLayout *m_row;
    WrapLabel *m_title;
    WrapLabel *m_detail;
    QWidget *m_trailing = nullptr;
    QWidget *m_leading = nullptr;
};

} // namespace vorna
