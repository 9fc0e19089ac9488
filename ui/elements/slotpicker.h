#pragma once
// The free-time chooser shared by the new-appointment and move forms: for a duration, a resource
// and a day (optionally leaving one appointment out, so its own quarter hours count as free) it
// loads the free start times and shows them as a grid of radio choices under the legend "Horas
// libres". The grid takes as many columns as its own width holds with every time label whole
// ("12:45 p. m." never shows cut), at least two and at most four (an hour of quarter-hour starts
// per row), so it fits a wide form and a narrow side column alike. The chosen start is submitted under the
// picker's field name as its ISO 8601 UTC text.
//
// The picker does no I/O of its own: the screen hands it the load, as it hands AsyncLoader one.
// The request (duration, resource, day, appointment left out) and an explicit reload() each
// load again, show "Buscando horarios libres…" until that answer arrives, and forget the choice;
// answers to older requests are dropped. The data-changed broadcast also refreshes the times,
// keeping the grid on screen meanwhile and the choice when it is still offered.

#include "ui/elements/asyncloader.h"

#include <QList>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QGridLayout;
class QLabel;

namespace vorna {

class WrapLabel;

struct FreeTimesRequest {
    int durationMinutes = 0;
    QString resourceId;
    QString day; // day key
    QString excludeAppointmentId;

    bool isComplete() const { return durationMinutes > 0 && !resourceId.isEmpty() && !day.isEmpty(); }
    friend bool operator==(const FreeTimesRequest &, const FreeTimesRequest &) = default;
};

struct FreeTime {
    QString value; // ISO 8601 UTC with milliseconds
    QString label; // "9:00 a. m."
};

// Either the free times or the error text to show instead.
struct FreeTimes {
    QList<FreeTime> times;
    QString error;
};

// A blocking load of the free times; the picker runs it on the I/O pool.
using FreeTimesLoader = std::function<FreeTimes(const FreeTimesRequest &)>;

// One start time of the grid: a radio choice drawn as a small chip, filled in the primary
// colour when chosen.
class SlotChoice : public QRadioButton {
    Q_OBJECT

public:
    // The room a chip keeps between its label and its edges, all told.
    static constexpr int kTextInset = 8;

    SlotChoice(const FreeTime &time, QWidget *parent = nullptr);

    QString value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_value;
};

class SlotPicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString fieldValue READ value)

public:
    enum class State { Idle, Loading, Error, Ready };

    static const QString kIdleText;
    static const QString kLoadingText;
    static const QString kFailedText;
    static const QString kEmptyText;

    explicit SlotPicker(FreeTimesLoader loader, const QString &fieldName = QStringLiteral("startsAt"),
                        QWidget *parent = nullptr);
    ~SlotPicker() override;

    void setRequest(const FreeTimesRequest &request);
    FreeTimesRequest request() const { return m_request; }
    // Loads the times again for the same request and forgets the choice (a taken slot, a move).
    void reload();

    // Puts keyboard focus on the times (the chosen one, or the first): after a refusal the owner
    // picks again here. While the times load the picker holds the focus itself and hands it to
    // them once they are on show.
    void takeFocus();

    // The form's error for the chosen time, under the choices with the warning sign.
    void setError(const QString &error);
    QString error() const { return m_error; }

    State state() const { return m_state; }
    // The text shown instead of the grid (idle, loading, error, empty), or empty.
    QString statusText() const;
    QList<FreeTime> choices() const { return m_choices; }

    QString value() const { return m_value; }
    // Chooses a start when it is offered; returns whether it was.
    bool setValue(const QString &value);

signals:
    void valueChanged(const QString &value);
    void stateChanged(vorna::SlotPicker::State state);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width every chip needs for its label, and the columns a width holds.
    int choiceWidth() const;
    int columnsFor(int width) const;
    void load(bool forgetChoice);
    void applyAnswer();
    void showStatus(State state, const QString &text);
    void showChoices(const QList<FreeTime> &choices);
    void setChosen(const QString &value);
    void placeChoices();

    FreeTimesLoader m_loader;
    QString m_fieldName;
    FreeTimesRequest m_request;
    quint64 m_token = 0;
    std::unique_ptr<AsyncLoader<FreeTimes>> m_times;
    State m_state = State::Idle;
    QList<FreeTime> m_choices;
    QString m_value;
    QString m_error;
    int m_columns = 3;

    WrapLabel *m_status;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QButtonGroup *m_group;
    QList<SlotChoice *> m_buttons;
    QWidget *m_errorRow;
    WrapLabel *m_errorText;
};

} // namespace vorna
