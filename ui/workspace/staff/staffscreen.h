#pragma once
// "Barberos", /app/ajustes/barberos/: who works and when. One card per barber (name, working
// days, daily hours, "Recibe citas") and the add form; barbers are switched off, never deleted.
// Every save broadcasts the change, so the agenda and the new-appointment form follow at once.

#include "store/schema.h"
#include "ui/elements/asyncloader.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class CheckBox;
class Field;
class FormError;
class LoadView;
class PanelContext;
class StatusLine;
class SubmitButton;
class TimeField;
class ToggleGroup;

// The weekday toggles in display order, Monday first: label and weekday number.
struct WeekdayToggle {
    const char16_t *label;
    int weekday;
};
inline constexpr WeekdayToggle kWeekdayToggles[] = {{u"Lu", 1}, {u"Ma", 2}, {u"Mi", 3}, {u"Ju", 4},
                                                    {u"Vi", 5}, {u"Sá", 6}, {u"Do", 0}};

// One barber's form: an existing barber (with "Recibe citas") or the add form (always active).
// Saving runs saveBarber with the context's session and clock.
class BarberCard : public QFrame {
    Q_OBJECT

public:
    // `barber` without an id is the add form.
    BarberCard(const PanelContext &context, const Resource &barber, QWidget *parent = nullptr);

    QString barberId() const { return m_id; }
    bool isNew() const { return m_id.isEmpty(); }
    // The stored barber the card was filled from.
    const Resource &shown() const { return m_shown; }
    // Whether the form shows `barber` as a card freshly filled from it would.
    bool shows(const Resource &barber) const;
    // Takes `barber` as the stored state the form shows (after the form's own save).
    void adopt(const Resource &barber) { m_shown = barber; }

    Field *nameField() const { return m_name; }
    ToggleGroup *days() const { return m_days; }
    TimeField *startField() const { return m_start; }
    TimeField *endField() const { return m_end; }
    CheckBox *activeBox() const { return m_active; }
    FormError *formError() const { return m_error; }
    SubmitButton *submitButton() const { return m_submit; }
    // "Guardado." after an existing barber's changes were stored.
    StatusLine *savedStatus() const { return m_saved; }

private:
    QString m_id;
    Resource m_shown;
    FormError *m_error;
    Field *m_name;
    ToggleGroup *m_days;
    TimeField *m_start;
    TimeField *m_end;
    CheckBox *m_active = nullptr;
    StatusLine *m_saved;
    SubmitButton *m_submit;
};

class StaffScreen : public QWidget {
    Q_OBJECT

public:
    explicit StaffScreen(const PanelContext &context, QWidget *parent = nullptr);

    // The card of a stored barber, or nullptr.
    BarberCard *card(const QString &barberId) const { return m_cards.value(barberId); }
    BarberCard *addCard() const { return m_addCard; }
    QList<BarberCard *> cards() const;

private:
    void showStaff(const QList<Resource> &staff);

    const PanelContext &m_context;
    AsyncLoader<QList<Resource>> *m_loader;
    LoadView *m_view;
    QVBoxLayout *m_cardsLayout;
    QHash<QString, BarberCard *> m_cards;
    BarberCard *m_addCard;
};

} // namespace vorna
