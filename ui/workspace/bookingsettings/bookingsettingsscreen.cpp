/*
 * Builds the booking page settings screen: one form holding the enable check, the slug, the public
 * link box and a list of service row editors, saved through saveBookingForm on submit. m_rows is
 * the list of row editors. addRow, row removal and fill keep it, and rowsChanged renumbers the
 * rows' field names so the submitted positions run 1, 2, 3 with no gap. m_filled records what the
 * fields last showed from storage, so a businessChanged from elsewhere refills them only while the
 * owner has not edited them. showStored sets the link and the hidden previous slug from the stored
 * settings, never from the typed slug.
 */
#include "ui/workspace/bookingsettings/bookingsettingsscreen.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/loadview.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/bookingsettings/bookingactions.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vorna {

namespace {

constexpr int kColumnWidth = 720;
const QString kCopyLabel = QStringLiteral("Copiar enlace");
const QString kCopiedLabel = QStringLiteral("Copiado: pégalo en el navegador");

QFrame *section(QVBoxLayout **body, QWidget *parent)
{
    // A card whose inner column is handed back through `body`, for the caller to fill after adding
    // the frame.
    QFrame *frame = card(parent, {20, 18, 20, 20}, 14);
    *body = cardColumn(frame);
    return frame;
}

QLineEdit *rowInput(const QString &accessibleName, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(accessibleName);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(theme::kControlHeight);
    return edit;
}

} // namespace

// --- one service row --------------------------------------------------------------------------

ServiceRowEditor::ServiceRowEditor(const ServiceRow &row, QWidget *parent)
    : QWidget(parent)
    , m_id(row.id)
{
    // The object name carries the service id, so a row can be found by its service.
    setObjectName(QStringLiteral("service-") + row.id);
    // No accessible name yet; setPosition gives the name input "Servicio <n>".
    m_name = rowInput(QString(), QStringLiteral("Corte y barba"), this);
    m_name->setMaxLength(60);
    m_name->setText(row.name);
    m_duration = new SelectField(QStringLiteral("minutes"), QString(), this, QStringLiteral("Duración"));
    for (int minutes : durationChoices)
        m_duration->addOption(durationLabel(minutes), QString::number(minutes));
    m_duration->setValue(QString::number(row.minutes));
    m_price = rowInput(QStringLiteral("Precio"), QStringLiteral("$8.00"), this);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    m_price->setText(row.price);
    m_remove = new QPushButton(QStringLiteral("✕"), this);
    m_remove->setProperty("variant", QStringLiteral("remove"));
    m_remove->setFixedSize(theme::kControlHeight, theme::kControlHeight);
    m_remove->setCursor(Qt::PointingHandCursor);
    // A hidden value carrying the id, so the id is submitted with the row; setPosition gives it
    // its field name.
    m_idValue = addHiddenValue(this, QString(), row.id);

    auto *details = new QHBoxLayout;
    details->setSpacing(8);
    details->addWidget(m_duration, 3);
    details->addWidget(m_price, 2);
    details->addWidget(m_remove, 0);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addWidget(m_name, 4);
    m_layout->addLayout(details, 5);

    // Labels the ✕ now and on each name edit, for example "Quitar Corte", or "Quitar servicio"
    // while the name is blank.
    nameRemoveLabel();
    connect(m_name, &QLineEdit::textChanged, this, &ServiceRowEditor::nameRemoveLabel);
    connect(m_remove, &QPushButton::clicked, this, &ServiceRowEditor::removeRequested);
}

void ServiceRowEditor::nameRemoveLabel()
{
    const QString name = m_name->text().trimmed();
    m_remove->setAccessibleName(QStringLiteral("Quitar ") + (name.isEmpty() ? QStringLiteral("servicio") : name));
}

void ServiceRowEditor::setPosition(int position)
{
    using namespace bookingfields;
    m_name->setAccessibleName(QStringLiteral("Servicio ") + QString::number(position));
    // The row submits its fields under its place in the list.
    m_idValue->setProperty(Form::kFieldName, serviceField(position, kServiceId));
    m_name->setProperty(Form::kFieldName, serviceField(position, kServiceName));
    m_duration->comboBox()->setProperty(Form::kFieldName, serviceField(position, kServiceMinutes));
    m_price->setProperty(Form::kFieldName, serviceField(position, kServicePrice));
}

void ServiceRowEditor::setWide(bool wide)
{
    // On a phone the name takes the whole row, with duration, price and ✕ under it.
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

ServiceRow ServiceRowEditor::row() const
{
    // Reads the fields as typed: the price stays text, and the minutes come from the combo's
    // value, so "45" gives 45.
    return {m_id, m_name->text(), m_duration->value().toInt(), m_price->text()};
}

// --- the screen -------------------------------------------------------------------------------

BookingSettingsScreen::BookingSettingsScreen(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_baseUrl(CloudConfig::fromEnvironment().reservasUrl)
{
    setObjectName(QStringLiteral("bookingSettings"));
    const ScreenPage page = buildScreenPage(
        this, kColumnWidth, {0, 16},
        new PageHeader(routes::kSettings, QStringLiteral("Página de reservas"), QStringLiteral("Volver a ajustes")));
    // The values come with the gate's business: nothing is left to load.
    page.view->showPage(LoadView::Page::Ready);
    // Kept so revealTop can scroll back to the banner after a save.
    m_scroll = page.scroll;
    CenteredColumn *column = page.column;
    auto *form = new Form(column->inner());
    column->content()->addWidget(form);
    QWidget *inner = form;
    auto *body = new QVBoxLayout(form);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    m_error = new FormError(QString(), inner);
    body->addWidget(m_error);
    m_saved = new StatusLine(QString(), StatusTone::Primary, inner);
    body->addWidget(m_saved);
    // Holds the stored slug, set by showStored; saveBookingForm passes it on as the word to
    // release.
    m_previousSlug = addHiddenValue(form, bookingfields::kPreviousSlug, QString());

    // The page, its address and the public link.
    QVBoxLayout *first = nullptr;
    body->addWidget(section(&first, inner));
    auto *about = new WrapLabel(QStringLiteral("Tus clientes escriben en un chat y eligen la hora en tu agenda. Las "
                                               "citas llegan aquí como cualquier otra."),
                                inner);
    about->setProperty(theme::kTone, QStringLiteral("muted"));
    first->addWidget(about);
    m_enabled = new CheckBox(QStringLiteral("Recibir reservas por internet"), inner);
    m_enabled->setProperty(Form::kFieldName, bookingfields::kEnabled);
    first->addWidget(m_enabled);
    m_slug = new Field(bookingfields::kSlug, QStringLiteral("Enlace"), inner);
    // The same 40-character limit that parseBookingInput enforces.
    m_slug->input()->setMaxLength(40);
    m_slug->input()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                                         Qt::ImhPreferLowercase | Qt::ImhSensitiveData);
    m_slug->setHint(QStringLiteral("Solo minúsculas, números y guiones."));
    first->addWidget(m_slug);

    m_linkBox = new QFrame(inner);
    m_linkBox->setObjectName(QStringLiteral("publicLink"));
    m_linkBox->setProperty("tint", QStringLiteral("primary"));
    auto *linkLayout = new QVBoxLayout(m_linkBox);
    linkLayout->setContentsMargins(14, 12, 14, 12);
    linkLayout->setSpacing(10);
    linkLayout->addWidget(theme::makeLabel(QStringLiteral("Tu página de reservas"), "smallStrong", m_linkBox));
    m_link = theme::makeLabel(QString(), "small", m_linkBox, "primary");
    m_link->setWordWrap(true);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    linkLayout->addWidget(m_link);
    m_copy = new QPushButton(kCopyLabel, m_linkBox);
    m_copy->setProperty("variant", QStringLiteral("secondary"));
    m_copy->setMinimumHeight(theme::kControlHeight);
    m_copy->setCursor(Qt::PointingHandCursor);
    linkLayout->addWidget(m_copy, 0, Qt::AlignLeft);
    // Shown only when showStored finds stored settings that are enabled.
    m_linkBox->hide();
    first->addWidget(m_linkBox);

    // The services customers can book.
    QVBoxLayout *second = nullptr;
    QFrame *services = section(&second, inner);
    a11y::setRole(services, QAccessible::Grouping);
    services->setAccessibleName(QStringLiteral("Servicios"));
    QLabel *title = theme::makeLabel(QStringLiteral("Servicios"), "cardTitle", services);
    a11y::setRole(title, QAccessible::Heading);
    second->addWidget(title);
    // Holds the row editors above the add button, in the order of m_rows.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(10);
    second->addLayout(m_rowsLayout);
    m_addService = new QPushButton(QStringLiteral("Agregar servicio"), services);
    m_addService->setProperty("variant", QStringLiteral("secondary"));
    m_addService->setMinimumHeight(theme::kControlHeight);
    m_addService->setCursor(Qt::PointingHandCursor);
    second->addWidget(m_addService, 0, Qt::AlignLeft);
    body->addWidget(services);

    m_submit = new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"), ButtonVariant::Primary, inner);
    body->addWidget(m_submit);


    // Every typed letter goes in lower case; the caret stays where it was.
    connect(m_slug->input(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited fires only for user edits, so the setText below does not trigger this handler
        // again.
        const QString lower = text.toLower();
        if (lower == text)
            return;
        QLineEdit *edit = m_slug->input();
        const int caret = edit->cursorPosition();
        edit->setText(lower);
        edit->setCursorPosition(caret);
    });
    connect(m_addService, &QPushButton::clicked, this, [this] {
        // The button is also hidden at the limit. A new row gets a fresh id, 30 minutes and the
        // focus on its name.
        if (m_rows.size() < kMaxServices)
            addRow({newServiceId(), QString(), 30, QString()})->nameInput()->setFocus(Qt::OtherFocusReason);
    });
    connect(m_copy, &QPushButton::clicked, this, &BookingSettingsScreen::copyLink);

    connect(form, &Form::submittingChanged, m_saved, [this](bool submitting) {
        // A new submit clears the previous "Guardado." line.
        if (submitting)
            m_saved->setText(QString());
    });
    // The session is captured once, when the screen is built. Failures show in m_error, and every
    // finished result goes to showSaved.
    form->setAction<BookingFormResult>(
        QStringLiteral("saveBooking"), kSaveFailedShortText,
        [session = m_context.session()](const FormData &fields) { return saveBookingForm(fields, session); },
        m_error, [this](const BookingFormResult &result) { showSaved(result); });

    Breakpoints::follow(this, [this](WidthClass c) {
        // Rows added later read m_wide in addRow, so they match the current width too.
        m_wide = isWide(c);
        for (ServiceRowEditor *row : m_rows)
            row->setWide(m_wide);
    });

    // The starting values: the business as the session read it. Saved from another computer,
    // the stored settings show here at once, and so do the fields while the owner has not
    // touched them here.
    fill();
    // The link always follows the new stored settings. The fields are refilled only when they
    // still equal m_filled and the store now differs from it or is gone, so the owner's edits are
    // never overwritten and an unchanged store causes no rebuild.
    connect(&m_context, &PanelContext::businessChanged, this, [this] {
        const std::optional<BookingSettings> &stored = m_context.business().booking;
        showStored(stored);
        if (input() == m_filled && (!stored || storedInput(*stored) != m_filled))
            fill();
    });
}

void BookingSettingsScreen::fill()
{
    const Business &business = m_context.business();
    const std::optional<BookingSettings> &stored = business.booking;
    for (ServiceRowEditor *row : std::as_const(m_rows)) {
        // Old rows leave the form at once, hidden and unparented, so they are no longer part of
        // it; deletion waits for the event loop.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    m_enabled->setChecked(stored && stored->enabled);
    // Without stored settings the slug is suggested from the business name, and one 30-minute
    // "Corte" row is offered.
    m_slug->setText(stored ? stored->slug : slugFromName(business.name));
    if (stored) {
        for (const ServiceRow &row : storedInput(*stored).services)
            addRow(row);
    } else {
        addRow({newServiceId(), QStringLiteral("Corte"), 30, QString()});
    }
    showStored(stored);
    // Taken after the rows are built, so the comparison on businessChanged sees exactly what was
    // filled.
    m_filled = input();
}

BookingInput BookingSettingsScreen::storedInput(const BookingSettings &stored)
{
    BookingInput input{stored.enabled, stored.slug, {}};
    for (const ServiceItem &s : stored.services)
        input.services.append({s.id, s.name, int(s.minutes), formatCents(s.priceCents)});
    return input;
}

ServiceRowEditor *BookingSettingsScreen::addRow(const ServiceRow &row)
{
    // Rows are parented to the services card, the add button's parent.
    auto *editor = new ServiceRowEditor(row, m_addService->parentWidget());
    editor->setWide(m_wide);
    m_rows.append(editor);
    m_rowsLayout->addWidget(editor);
    connect(editor, &ServiceRowEditor::removeRequested, this, [this, editor] {
        m_rows.removeOne(editor);
        // Out of the form at once, so it is not submitted before it is deleted.
        editor->hide();
        editor->setParent(nullptr);
        editor->deleteLater();
        // Renumbers after a removal: removing row 2 of 3 renames row 3's fields to services.2.*,
        // so bookingInputFromForm finds no gap.
        rowsChanged();
    });
    rowsChanged();
    return editor;
}

void BookingSettingsScreen::rowsChanged()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setPosition(i + 1);
    // The add button disappears at kMaxServices rows and comes back after a removal.
    m_addService->setVisible(m_rows.size() < kMaxServices);
}

BookingInput BookingSettingsScreen::input() const
{
    BookingInput input{m_enabled->isChecked(), m_slug->text(), {}};
    for (const ServiceRowEditor *row : m_rows)
        input.services.append(row->row());
    return input;
}

QString BookingSettingsScreen::linkText() const
{
    return m_link->text();
}

void BookingSettingsScreen::showStored(const std::optional<BookingSettings> &stored)
{
    // The link is the stored one: an edited slug shows here only once it is saved.
    m_previousSlug->setProperty("fieldValue", stored ? stored->slug : QString());
    const QString link = stored ? publicBookingLink(m_baseUrl, stored->slug) : QString();
    // A different link resets the copy button label, so "Copiado" never refers to an earlier link.
    if (link != m_link->text())
        m_copy->setText(kCopyLabel);
    m_link->setText(link);
    m_linkBox->setVisible(stored && stored->enabled);
}

void BookingSettingsScreen::copyLink()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString link = m_link->text();
    if (clipboard)
        clipboard->setText(link);
    // Reading the clipboard back confirms the write; with no clipboard, or a failed write, the
    // label stays "Copiar enlace".
    const bool written = clipboard && clipboard->text() == link;
    m_copy->setText(written ? kCopiedLabel : kCopyLabel);
}

void BookingSettingsScreen::showSaved(const BookingFormResult &result)
{
    // On failure the fields and the link stay as they were, and the banner is in m_error.
    if (result.ok) {
        m_saved->setText(QStringLiteral("Guardado."));
        showStored(result.stored);
        // What is on show is now what is stored.
        m_filled = input();
    }
    // The button is at the foot of a long list: the answer at the top must not go unseen.
    revealTop();
}

void BookingSettingsScreen::revealTop()
{
    // Scrolls to the top, where the error banner and the saved line sit.
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace vorna
