#pragma once
// The pieces the agenda day view is drawn with: its rows (appointment cards, closures, free
// stretches, the present moment) and the square day-navigation links.

#include "ui/workspace/agenda/agendarows.h"
#include "ui/elements/icons.h"
#include "ui/elements/services.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

namespace vorna {

class Pill;

// A card linking to the appointment's detail. Attended and missed appointments carry their
// status, open ones with a deposit the deposit; anything not confirmed is drawn dimmed.
class AppointmentCard : public QAbstractButton {
    Q_OBJECT

public:
    AppointmentCard(const Appointment &appointment, bool byBarber, QWidget *parent = nullptr);

    QString appointmentId() const { return m_id; }
    bool isDimmed() const { return m_dimmed; }
    // The status or deposit pill, when the card has one.
    Pill *pill() const { return m_pill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    bool m_dimmed;
    Pill *m_pill = nullptr;
};

// A closure of the business: not a link, a card in a muted tint.
class BlockCard : public QFrame {
    Q_OBJECT

public:
    BlockCard(const QString &detail, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A free stretch: a link with a dashed primary outline and a plus sign, to book in it.
class FreeRowLink : public QAbstractButton {
    Q_OBJECT

public:
    FreeRowLink(const QString &text, const QString &route, QWidget *parent = nullptr);

    QString route() const { return m_route; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_route;
};

// The present moment: a dot and a rule in the accent colour with the pill "Ahora 10:05 a. m.".
class NowMarker : public QWidget {
    Q_OBJECT

public:
    explicit NowMarker(Instant now, QWidget *parent = nullptr);

    Pill *pill() const { return m_pill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Pill *m_pill;
};

// The time column of a row: "9:05 a. m." on one line, or on narrow windows the time above its
// "a. m." so the cards keep their width. The label's text is the whole time either way.
class TimeLabel : public QLabel {
    Q_OBJECT

public:
    TimeLabel(Instant at, bool stacked, QWidget *parent = nullptr);

    bool isStacked() const { return m_stacked; }
    // Centres the time on the row instead of on the card's first line.
    void setCentred(bool centred);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_stacked;
    bool m_centred = false;
};

// One row of the list: the time column and the row's card, link or marker. Links go through
// navigateTo.
QWidget *makeAgendaRowView(const AgendaRow &row, const AgendaDay &data, bool stackedTimes, QWidget *parent);

// Width of the time column, wide enough for the longest time label.
int agendaTimeColumnWidth(bool stackedTimes);

} // namespace vorna
