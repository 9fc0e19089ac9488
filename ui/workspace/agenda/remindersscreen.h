#pragma once
// The reminders of a day, /app/agenda/recordatorios/ with the optional query key "dia" (tomorrow
// when missing or not a real day): the day's confirmed appointments in order, one of them the
// current one with "Enviar por WhatsApp" and "Siguiente", so the whole day is reminded one key
// after another; the customers without a valid mobile apart.

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"
#include "ui/workspace/agenda/reminders.h"

#include <QPointer>
#include <QUrlQuery>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vorna {

class PanelContext;
class WrapLabel;

class RemindersScreen : public QWidget {
    Q_OBJECT

public:
    RemindersScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~RemindersScreen() override;

    QString day() const { return m_day; }
    // The appointment whose reminder is offered now; empty when every one has been sent.
    QString currentId() const { return m_currentId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class FocusAfter { None, Send, Next };

    LoadView::Page render(const ReminderDay &data);
    void showList();
    QWidget *buildRow(const ReminderEntry &entry, bool current, QWidget *parent);
    QWidget *buildUnreachable(QWidget *parent);
    void advance();
    void choose(const QString &id);

    const PanelContext &m_context;
    QString m_day;
    AsyncLoader<ReminderDay> *m_loader;
    LoadView *m_view;
    QVBoxLayout *m_body;
    WrapLabel *m_summary;
    QVBoxLayout *m_slot;
    QWidget *m_list = nullptr;
    ReminderList m_entries;
    QString m_currentId;
    FocusAfter m_focusAfter = FocusAfter::None;
    QScrollArea *m_scroll;
    bool m_reveal = false;         // bring the current row into view once the page has its height
    QPointer<QWidget> m_current;   // the current reminder's row
    QPointer<QWidget> m_send;
    QPointer<QWidget> m_next;
};

} // namespace vorna
