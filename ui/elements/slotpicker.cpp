/*
 * Shows a day's free start times as a grid of chip-shaped radio buttons and tracks the chosen one.
 * setRequest and reload feed the request to an AsyncLoader. Its answer becomes a status line plus
 * a freshly built set of SlotChoice buttons in one exclusive QButtonGroup. Every toggle in the
 * group goes through setChosen, the only place m_value changes and valueChanged is emitted. The
 * number of chips per row follows the picker's own width and is recomputed on resize. Each rebuild
 * splices the chips into the Tab chain and moves focus onto them if focus was inside.
 */
#include "ui/elements/slotpicker.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/form.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vorna {

namespace {

constexpr int kChoiceHeight = 44;
constexpr int kChoiceRadius = 10;
// Room left and right of a chip's label: what it asks for, and the least it is laid out with
// (three columns still fit a phone).
constexpr int kChoicePadding = 24;
constexpr int kChoiceLeastPadding = 16;
static_assert(kChoiceLeastPadding >= SlotChoice::kTextInset, "a laid-out chip never cuts its label");
constexpr int kChoiceSpacing = 8;
// Two columns at the least; four at the most, an hour of quarter-hour starts per row.
constexpr int kMinColumns = 2;
constexpr int kMaxColumns = 4;

// Takes the font by value and returns a small bold copy. Chips and the measurement in choiceWidth
// use the same font, so measured and drawn widths agree.
QFont choiceFont(QFont f)
{
    f.setPixelSize(theme::kTextSmall);
    f.setWeight(QFont::Bold);
    return f;
}

// The widest label a day can show; every chip is given at least its width so the columns do
// not change with the times a day happens to offer.
const QString kWidestLabel = QStringLiteral("12:45 p. m.");

} // namespace

const QString SlotPicker::kIdleText = QStringLiteral("Elige la duración y la fecha.");
const QString SlotPicker::kLoadingText = QStringLiteral("Buscando horarios libres…");
const QString SlotPicker::kFailedText = QStringLiteral("No pudimos cargar los horarios. Intenta de nuevo.");
const QString SlotPicker::kEmptyText = QStringLiteral("No hay horarios libres ese día. Prueba con otro día.");

// --- one choice -------------------------------------------------------------------------------

SlotChoice::SlotChoice(const FreeTime &time, QWidget *parent)
    : QRadioButton(time.label, parent)
    , m_value(time.value)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("focusRadius", kChoiceRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(choiceFont(font()));
}

QSize SlotChoice::sizeHint() const
{
    // Example: a label 60 px wide asks for 84 px. The grid may still lay the chip out at its
    // column width.
    return {QFontMetrics(font()).horizontalAdvance(text()) + kChoicePadding, kChoiceHeight};
}

QSize SlotChoice::minimumSizeHint() const
{
    // A zero minimum width leaves the column width to the picker, which sizes columns from
    // choiceWidth.
    return {0, kChoiceHeight};
}

bool SlotChoice::hitButton(const QPoint &pos) const
{
    // Makes the whole rounded rectangle clickable, not only the indicator-and-label area a radio
    // button normally hits.
    return rect().contains(pos);
}

void SlotChoice::paintEvent(QPaintEvent *)
{
    using theme::ColorRole;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    // Inset by half a pixel so the 1 px antialiased border falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool chosen = isChecked();
    QColor fill = theme::color(chosen ? ColorRole::Primary : underMouse() ? ColorRole::PrimarySoft : ColorRole::Surface);
    QColor line = theme::color(chosen ? ColorRole::Primary : ColorRole::Border);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    p.setPen(theme::color(chosen ? ColorRole::PrimaryForeground : ColorRole::Foreground));
    p.setFont(font());
    // The picker gives every chip room for its whole label; eliding only guards against a
    // label wider than any time.
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - kTextInset);
    p.drawText(rect(), Qt::AlignCenter, shown);
}

// --- the picker -------------------------------------------------------------------------------

SlotPicker::SlotPicker(FreeTimesLoader loader, const QString &fieldName, QWidget *parent)
    : QWidget(parent)
    , m_loader(std::move(loader))
    , m_fieldName(fieldName)
    , m_status(new WrapLabel(QString(), this))
    , m_grid(new QWidget(this))
    , m_gridLayout(new QGridLayout(m_grid))
    , m_group(new QButtonGroup(this))
    , m_errorRow(new QWidget(this))
    , m_errorText(new WrapLabel(QString(), m_errorRow))
{
    setObjectName(fieldName);
    setProperty(Form::kFieldName, fieldName);
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Horas libres"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *legend = theme::makeLabel(QStringLiteral("Horas libres"), "label", this);
    layout->addWidget(legend);

    m_status->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_status->setObjectName(fieldName + QStringLiteral("-status"));
    layout->addWidget(m_status);

    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(kChoiceSpacing);
    layout->addWidget(m_grid);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *button, bool checked) {
        if (checked)
            setChosen(static_cast<SlotChoice *>(button)->value());
    });

    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    auto *warning = theme::makeLabel(QStringLiteral("⚠"), "small", m_errorRow, "danger");
    a11y::hide(warning);
    m_errorText->setObjectName(fieldName + QStringLiteral("-error"));
    m_errorText->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_errorText->setProperty(theme::kTone, QStringLiteral("danger"));
    a11y::setRole(m_errorText, QAccessible::AlertMessage);
    errorLayout->addWidget(warning, 0, Qt::AlignTop);
    errorLayout->addWidget(m_errorText, 1);
    layout->addWidget(m_errorRow);
    m_errorRow->hide();

    showStatus(State::Idle, kIdleText);
}

SlotPicker::~SlotPicker() = default;

void SlotPicker::setRequest(const FreeTimesRequest &request)
{
    // An identical request is skipped only when a loader exists or the request is incomplete. An
    // identical complete request with no loader, on the first call or after an incomplete one
    // reset it, still loads.
    if (request == m_request && (m_times || !request.isComplete()))
        return;
    m_request = request;
    load(true);
}

void SlotPicker::reload()
{
    // Bumping the token makes the loader inputs differ from the previous load's even when the
    // request is unchanged.
    ++m_token;
    load(true);
}

void SlotPicker::load(bool forgetChoice)
{
    if (forgetChoice)
        setChosen(QString());
    if (!m_request.isComplete()) {
        // Dropping the loader drops any answer still on its way.
        m_times.reset();
        showChoices({});
        showStatus(State::Idle, kIdleText);
        return;
    }
    // The task captures copies of the loader and the request, so a later setRequest does not
    // change a load already running.
    const FreeTimesRequest request = m_request;
    auto run = [loader = m_loader, request] { return loader(request); };
    const QVariantList inputs{request.durationMinutes, request.resourceId, request.day, request.excludeAppointmentId, m_token};
    showChoices({});
    showStatus(State::Loading, kLoadingText);
    if (!m_times) {
        m_times = std::make_unique<AsyncLoader<FreeTimes>>(run, inputs);
        connect(m_times.get(), &AsyncLoaderBase::stateChanged, this, [this] { applyAnswer(); });
        // A load that finished at once was answered inside the constructor, before the
        // connection above existed.
        if (!m_times->isRunning())
            applyAnswer();
    } else {
        // Later loads reuse the loader with the new task and inputs; its stateChanged connection
        // already routes the answer to applyAnswer.
        m_times->update(run, inputs);
    }
}

void SlotPicker::applyAnswer()
{
    // A failed load and an answer carrying its own error text both clear the choice and the grid.
    // The first shows the generic failure text, the second shows the answer's own text.
    if (m_times->state() == LoadState::Error) {
        setChosen(QString());
        showChoices({});
        showStatus(State::Error, kFailedText);
        return;
    }
    const FreeTimes &answer = *m_times->data();
    if (!answer.error.isEmpty()) {
        setChosen(QString());
        showChoices({});
        showStatus(State::Error, answer.error);
        return;
    }
    // A refresh keeps the choice while it is still offered; a new request already forgot it.
    const bool stillOffered = std::any_of(answer.times.begin(), answer.times.end(),
                                          [this](const FreeTime &t) { return t.value == m_value; });
    if (!stillOffered)
        setChosen(QString());
    if (answer.times.isEmpty()) {
        showChoices({});
        showStatus(State::Ready, kEmptyText);
        return;
    }
    showChoices(answer.times);
    // With times shown, the status line is emptied, and showStatus hides it.
    showStatus(State::Ready, QString());
}

void SlotPicker::showStatus(State state, const QString &text)
{
    m_status->setText(text);
    // Empty text hides the line.
    m_status->setVisible(!text.isEmpty());
    const bool danger = state == State::Error;
    theme::setStyleProperty(m_status, theme::kTone, danger ? QStringLiteral("danger") : QStringLiteral("muted"));
    a11y::setRole(m_status, danger ? QAccessible::AlertMessage : QAccessible::StatusBar);
    // Only visible, non-empty text is announced: an error as an alert, anything else as a name
    // change.
    if (!text.isEmpty() && isVisible()) {
        QAccessibleEvent event(m_status, danger ? QAccessible::Alert : QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // stateChanged fires only on a real change, so two loads in a row that end in the same state
    // emit nothing the second time.
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

void SlotPicker::showChoices(const QList<FreeTime> &choices)
{
    // Focus is read before the old chips go, so focus inside the grid can move to the new chips.
    QWidget *focused = window()->focusWidget();
    const bool hadFocus = focused && (focused == this || m_grid->isAncestorOf(focused));
    for (SlotChoice *button : std::as_const(m_buttons)) {
        m_group->removeButton(button);
        m_gridLayout->removeWidget(button);
        button->hide();
        // deleteLater defers destruction to the event loop; hiding first takes the chip out of
        // view at once.
        button->deleteLater();
    }
    m_buttons.clear();
    m_choices = choices;
    for (const FreeTime &time : choices) {
        auto *button = new SlotChoice(time, m_grid);
        m_group->addButton(button);
        m_buttons.append(button);
        // Re-checks the remembered choice on the new chip. The toggle passes through the group to
        // setChosen, which returns early because the value is unchanged.
        if (time.value == m_value)
            button->setChecked(true);
    }
    placeChoices();
    m_grid->setVisible(!choices.isEmpty());
    // Widgets made after their window was built join the end of its Tab order; the times take
    // their place right after the control in front of the picker, so Tab goes on to the control
    // after it.
    QWidget *before = previousInFocusChain();
    // Walks back past controls that take no focus and past the picker's own children, including
    // old chips still in the chain, to the last focusable control before the picker.
    while (before && before != this && (before->focusPolicy() == Qt::NoFocus || isAncestorOf(before)))
        before = before->previousInFocusChain();
    // When nothing focusable comes before the picker, the chips keep their default place at the
    // end of the chain.
    if (before && before != this) {
        for (SlotChoice *button : std::as_const(m_buttons)) {
            // Each call puts the chip right after the previous one, so Tab visits the chips in
            // grid order.
            QWidget::setTabOrder(before, button);
            before = button;
        }
    }
    if (hadFocus)
        takeFocus();
}

void SlotPicker::takeFocus()
{
    // With no chips the picker itself takes focus. Otherwise the checked chip takes it, or the
    // first chip when none is checked.
    if (m_buttons.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    SlotChoice *target = m_buttons.first();
    for (SlotChoice *button : std::as_const(m_buttons)) {
        if (button->isChecked())
            target = button;
    }
    target->setFocus(Qt::OtherFocusReason);
}

int SlotPicker::choiceWidth() const
{
    const QFontMetrics metrics(choiceFont(font()));
    // Starting from the widest possible label keeps the grid the same from day to day; a label
    // wider than that still widens every chip.
    int widest = metrics.horizontalAdvance(kWidestLabel);
    for (const SlotChoice *button : std::as_const(m_buttons))
        widest = std::max(widest, metrics.horizontalAdvance(button->text()));
    // Example: a widest label of 70 px gives 86 px per chip.
    return widest + kChoiceLeastPadding;
}

int SlotPicker::columnsFor(int width) const
{
    // n chips need n·w + (n−1)·s px, hence (width + s) / (w + s). With w = 86 and s = 8: 380 px
    // gives 388/94 = 4 columns, 200 px gives 2, and 150 px gives 1, which is clamped up to 2.
    const int fit = (width + kChoiceSpacing) / (choiceWidth() + kChoiceSpacing);
    return std::clamp(fit, kMinColumns, kMaxColumns);
}

void SlotPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a change in the column count re-places the chips; other resizes just measure.
    if (columnsFor(width()) != m_columns)
        placeChoices();
}

void SlotPicker::placeChoices()
{
    // The columns follow the picker's own width, not the window's: the same picker sits in a
    // wide form and in a narrow side column.
    m_columns = columnsFor(width());
    // The grid is never narrower than two whole chips and one gap, for example 2·86 + 8 = 180 px.
    m_grid->setMinimumWidth(kMinColumns * choiceWidth() + (kMinColumns - 1) * kChoiceSpacing);
    // Every chip is taken out first so each one lands in its new cell.
    for (SlotChoice *button : std::as_const(m_buttons))
        m_gridLayout->removeWidget(button);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_gridLayout->addWidget(m_buttons[i], i / m_columns, i % m_columns);
    for (int c = 0; c < kMaxColumns; ++c)
        m_gridLayout->setColumnStretch(c, c < m_columns ? 1 : 0);
}

bool SlotPicker::setValue(const QString &value)
{
    // Looks only at the current chips and takes the first match. Checking it goes through the
    // group to setChosen. When the value is not offered, for example while loading, it returns
    // false and changes nothing.
    for (SlotChoice *button : std::as_const(m_buttons)) {
        if (button->value() == value) {
            button->setChecked(true);
            return true;
        }
    }
    return false;
}

void SlotPicker::setChosen(const QString &value)
{
    if (value.isEmpty()) {
        // An exclusive group never lets its last choice go by itself.
        m_group->setExclusive(false);
        for (SlotChoice *button : std::as_const(m_buttons))
            button->setChecked(false);
        m_group->setExclusive(true);
    }
    // Clearing always unchecks the chips, even when the value is already empty; valueChanged fires
    // only on a real change.
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

void SlotPicker::setError(const QString &error)
{
    // The error row is apart from the status line; an empty error hides it.
    m_error = error;
    m_errorText->setText(error);
    m_errorRow->setVisible(!error.isEmpty());
}

QString SlotPicker::statusText() const
{
    // Returns the text even while the line is hidden; it is empty while times are shown.
    return m_status->text();
}

} // namespace vorna
