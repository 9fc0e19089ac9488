#pragma once
// The shop's services on the new-appointment form: one row per service with its duration and
// price, several may be chosen, and "Otra" for work that is none of them (a free description).
// Under the rows the total of what is chosen. In a form it submits the chosen services' ids,
// in the order of the rows, joined with ",".

#include "store/records.h"

#include <QAbstractButton>
#include <QList>
#include <QVariant>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vorna {

// One choice: a check mark, the name and, at the right, what it takes and costs.
class ServiceOption : public QAbstractButton {
    Q_OBJECT

public:
    ServiceOption(const QString &name, const QString &detail, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_detail;
};

class ServiceChooser : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue)

public:
    explicit ServiceChooser(QWidget *parent = nullptr);

    // The services on offer, in the booking page's order; choices no longer offered are dropped.
    void setServices(const QList<ServiceItem> &services);
    const QList<ServiceItem> &services() const { return m_services; }
    // The chosen services in the order of the rows; empty means "Otra".
    QList<ServiceItem> chosen() const;
    void setChosenIds(const QStringList &ids);
    QVariant fieldValue() const;
    ServiceOption *option(const QString &id) const;
    ServiceOption *otherOption() const { return m_other; }

    // "1 h 15 min · $20.00" for a set of services.
    static QString totalText(const QList<ServiceItem> &services);

signals:
    // The owner changed the choice (not emitted by setServices or setChosenIds).
    void chosenChanged(const QList<ServiceItem> &chosen);

private:
    void refresh();

    QList<ServiceItem> m_services;
    QList<ServiceOption *> m_options;
    QVBoxLayout *m_rows;
    ServiceOption *m_other;
    QLabel *m_total;
};

} // namespace vorna
