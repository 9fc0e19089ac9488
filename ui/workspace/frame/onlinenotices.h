#pragma once
// The owner hears of every booking customers make on the booking page while the workspace is
// open: a short notice over the top of the screen ("Nueva reserva en línea: María Peña · lunes 14,
// 10:00 a. m. con Tito") with "Ver", which opens the appointment. Notices stack, newest on top,
// at most three; each closes with its × or by itself after a while unless the pointer or the
// focus rests on it.

#include "store/records.h"

#include <QFrame>
#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class PanelContext;

// The text of the notice for `appointment`; the barber is named unless it is the business's own
// column.
QString onlineBookingNotice(const Appointment &appointment);

class OnlineNotice : public QFrame {
    Q_OBJECT

public:
    OnlineNotice(const Appointment &appointment, QWidget *parent = nullptr);
    QString appointmentId() const { return m_id; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void closeLater();

    QString m_id;
    class QTimer *m_timer;
};

// Lives over the workspace `host` (its parent) and follows the store from the moment it is made.
class OnlineNotices : public QWidget {
    Q_OBJECT

public:
    OnlineNotices(const PanelContext &context, QWidget *host);

    QList<OnlineNotice *> notices() const;
    // Shows the notice of an online booking once per appointment.
    void announce(const Appointment &appointment);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QVBoxLayout *m_layout;
    QSet<QString> m_announced;
};

} // namespace vorna
