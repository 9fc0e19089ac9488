#pragma once
// The header of a workspace screen: a square back link (a left chevron whose accessible name is
// the back label) and the screen's title as its main heading. Narrow windows give it the
// surface colour and a bottom border; from 768 wide it has neither.

#include <QWidget>

namespace vorna {

class WrapLabel;

class PageHeader : public QWidget {
    Q_OBJECT

public:
    static QString defaultBackLabel();

    PageHeader(const QString &target, const QString &title, const QString &backLabel = defaultBackLabel(),
               QWidget *parent = nullptr);

    QString title() const;
    QString target() const { return m_target; }
    QWidget *backLink() const { return m_back; }
    // The title: where the focus goes when the block that held it leaves the screen.
    QWidget *heading() const;

private:
    QString m_target;
    QWidget *m_back;
    WrapLabel *m_title;
};

} // namespace vorna
