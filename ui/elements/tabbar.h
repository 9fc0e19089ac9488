#pragma once
// Tabs that pick one of several panels ("Chat" and "Horario" on a narrow booking page): a
// rounded strip in which the chosen tab is filled in the primary colour. It is a tab list named
// for assistive technology ("Vistas"); each tab is a focus stop that Enter or Space chooses,
// and Left and Right move to the neighbouring tab and choose it.

#include <QPushButton>
#include <QWidget>

class QHBoxLayout;

namespace vorna {

class TabBar : public QWidget {
    Q_OBJECT

public:
    TabBar(const QString &accessibleName, QWidget *parent = nullptr);

    int addTab(const QString &label);
    int count() const { return int(m_tabs.size()); }
    QPushButton *tab(int index) const { return m_tabs.value(index); }

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_row;
    QList<QPushButton *> m_tabs;
    int m_current = -1;
};

} // namespace vorna
