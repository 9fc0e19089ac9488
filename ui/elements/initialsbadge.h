#pragma once
// The round badge with a person's initials (primary text on primary-soft), at the start of a
// customer row or card. Decorative: the name written beside it is what assistive technology reads.

#include <QWidget>

namespace vorna {

class InitialsBadge : public QWidget {
    Q_OBJECT

public:
    explicit InitialsBadge(const QString &name, int size = 40, QWidget *parent = nullptr);

    QString initials() const { return m_initials; }
    void setName(const QString &name);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
    int m_size;
};

} // namespace vorna
