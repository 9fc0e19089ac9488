#pragma once
// The new-appointment form, /app/agenda/nueva/ with the optional query key "dia": the owner
// books a customer at the counter or on the phone in five numbered blocks (customer, work,
// duration, who and when, deposit) and lands back on the agenda of the appointment's day.

#include "store/schema.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/form.h"
#include "ui/elements/slotpicker.h"
#include "ui/workspace/appointment/newappointmentaction.h"

#include <QList>
#include <QUrlQuery>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vorna {

class DateField;
class Field;
class FormError;
class InitialsBadge;
class LoadView;
class PanelContext;
class SelectField;
class ServiceChooser;
class SubmitButton;
class TextArea;
class ToggleGroup;
class WrapLabel;

// The day the form starts on: `dia` when it is a real day from today to the last bookable day,
// otherwise today.
QString newAppointmentDay(const QString &dia, Instant now);

// The start the optional query key "hora" ("15:00") asks for on `day`, or nothing when it is
// missing or not a time of day on the quarter hour.
std::optional<Instant> newAppointmentStart(const QString &day, const QString &hora);

class NewAppointmentForm : public Form {
    Q_OBJECT

public:
    static constexpr int kInitialDuration = 30;

    // Looks customers up and books through the context's session; the picker asks `loader`.
    NewAppointmentForm(const PanelContext &context, const QList<Resource> &resources, const QString &firstDay,
                       const QString &lastDay, const QString &day, FreeTimesLoader loader, QWidget *parent = nullptr);

    // A fresh resource list (after a data change): the chosen one stays when it is still offered.
    void setResources(const QList<Resource> &resources);
    // Starts on `resourceId` when it is offered, and chooses `startsAt` (ISO 8601 UTC) once the
    // free times first come in, when it is among them.
    void preselect(const QString &resourceId, const QString &startsAt);
    void showResult(const NewAppointmentResult &result);

    // The lookup result on screen; nullopt before any lookup or after the field was emptied.
    std::optional<CustomerLookup> lookup() const { return m_lookup; }
    int duration() const { return m_duration; }
    QString resourceId() const;
    QString day() const;

    Field *nationalIdField() const { return m_nationalId; }
    SlotPicker *picker() const { return m_picker; }
    ServiceChooser *serviceChooser() const { return m_services; }
    QString description() const;
    FormError *formError() const { return m_error; }
    SubmitButton *submitButton() const { return m_submit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCustomerBlock(QVBoxLayout *column);
    void buildDescriptionBlock(QVBoxLayout *column);
    void buildDurationBlock(QVBoxLayout *column);
    void buildWhenBlock(QVBoxLayout *column, const QString &firstDay, const QString &lastDay, const QString &day,
                        FreeTimesLoader loader);
    void buildDepositBlock(QVBoxLayout *column);
    void connectInputs();
    void setDuration(int minutes);
    void chooseServices(const QList<ServiceItem> &chosen);
    void offerServices();
    void setLookup(const std::optional<CustomerLookup> &lookup);
    void runLookup();
    void refreshRequest();
    void showFields(const NewAppointmentResult &result);
    void setWide(bool wide);

    const PanelContext &m_context;
    int m_duration = kInitialDuration;
    std::optional<CustomerLookup> m_lookup;
    quint64 m_lookupTicket = 0;
    QString m_wantedStart;   // preselect's start, until the free times first come in

    FormError *m_error;
    QBoxLayout *m_columns;
    Field *m_nationalId;
    QWidget *m_newCustomer;
    Field *m_name;
    Field *m_phone;
    QFrame *m_existing;
    InitialsBadge *m_badge;
    QLabel *m_existingName;
    QLabel *m_existingPhone;
    ServiceChooser *m_services;
    QWidget *m_servicesError;
    WrapLabel *m_servicesErrorText;
    QString m_filledDescription;   // the description the chosen services last wrote
    TextArea *m_description;
    QBoxLayout *m_durationRow;
    ToggleGroup *m_quick;
    SelectField *m_otherDuration;
    QWidget *m_durationValue;
    QWidget *m_durationError;
    WrapLabel *m_durationErrorText;
    SelectField *m_resource;
    DateField *m_day;
    SlotPicker *m_picker;
    QWidget *m_resourceError;
    WrapLabel *m_resourceErrorText;
    Field *m_deposit;
    SubmitButton *m_submit;
};

class NewAppointmentScreen : public QWidget {
    Q_OBJECT

public:
    NewAppointmentScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~NewAppointmentScreen() override;

    QString defaultDay() const { return m_day; }
    NewAppointmentForm *form() const { return m_form; }

private:
    const PanelContext &m_context;
    QString m_today;
    QString m_day;
    // The optional query keys: the day, barber and time a free quarter hour of the agenda asks for.
    QString m_askedDay;
    QString m_askedBarber;
    QString m_askedTime;
    AsyncLoader<QList<Resource>> *m_loader;
    QScrollArea *m_scroll;
    LoadView *m_view;
    QVBoxLayout *m_formSlot;
    NewAppointmentForm *m_form = nullptr;
};

} // namespace vorna
