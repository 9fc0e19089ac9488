/*
 * Runs the new-business step. The screen follows the sign-in state, gives each new owner's session
 * to the form, and reads in the background whether that owner already has a business. The first
 * matching answer either redirects to the workspace or reveals the form, and a failed read reveals
 * it too. Submitting trims the typed name, checks it, calls createBusiness and names the workspace
 * as the next route. While the form is shown, the window carries this screen's title, which is put
 * back when the screen is hidden or destroyed.
 */
#include "ui/entry/newbusiness.h"
#include "ui/elements/routes.h"

#include "domain/identity.h"
#include "store/businessops.h"
#include "ui/elements/authwatch.h"
#include "ui/entry/entrylayout.h"
#include "ui/entry/entrytext.h"
#include "ui/elements/redirect.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/loadview.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/wraplabel.h"
#include "ui/elements/services.h"

#include <QDateTime>
#include <QHideEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vorna {

namespace {

const QString kNameField = QStringLiteral("name");
const QString kTitle = QStringLiteral("Crea tu negocio · Vorna");
const QString kCreateOp = QStringLiteral("createBusiness");
const QString kCreateFailed = QStringLiteral("No pudimos crear tu negocio. Intenta de nuevo.");

// Both limits count UTF-16 code units of the trimmed name, as QString::size() does: a 2-unit name
// passes and an 81-unit name fails.
constexpr qsizetype kMinName = 2;
constexpr qsizetype kMaxName = 80;

} // namespace

// The rules run in order and the first failure gives the message: "  a " trims to "a", size 1, and
// gets the minimum-length text before the character check runs.
std::optional<QString> checkBusinessName(const QString &trimmedName)
{
    if (trimmedName.size() < kMinName)
        return QStringLiteral("El nombre debe tener al menos 2 caracteres");
    if (trimmedName.size() > kMaxName)
        return QStringLiteral("El nombre puede tener como máximo 80 caracteres");
    if (hasControlChars(trimmedName))
        return QStringLiteral("Tiene caracteres no válidos");
    return std::nullopt;
}

NewBusinessValues NewBusinessValues::fromForm(const FormData &form)
{
    return {formText(form, kNameField)};
}

NewBusinessResult submitNewBusiness(const FormData &form, const std::optional<Session> &session)
{
    NewBusinessResult result;
    result.values = NewBusinessValues::fromForm(form);
    // The session check comes first, so a signed-out submission keeps what was typed but validates
    // nothing.
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    // Only the trimmed name is checked and stored; result.values keeps the text as typed, so the
    // field is refilled unchanged.
    const QString name = trimWhiteSpace(result.values.name);
    result.fieldErrors.name = checkBusinessName(name);
    if (result.fieldErrors.name)
        return result;

    try {
        // createBusiness writes only when there is no business yet: a second submission
        // (another window, a double click) changes nothing and just goes on.
        createBusiness(*session->db, session->uid, name, Instant::fromMs(QDateTime::currentMSecsSinceEpoch()));
        result.next = routes::kWorkspace;
    } catch (...) {
        // Whatever went wrong, the owner reads the same sentence: the name stays to try again.
        result.fail(kCreateOp, decodeFailure(std::current_exception()), kCreateFailed);
    }
    return result;
}

NewBusinessForm::NewBusinessForm(QWidget *parent)
    : Form(parent)
    , m_error(new FormError(QString(), this))
    , m_name(new Field(kNameField, QStringLiteral("Nombre del negocio"), this))
    , m_submit(new SubmitButton(QStringLiteral("Crear negocio"), QStringLiteral("Creando…"), ButtonVariant::Primary,
                                this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    m_name->setType(FieldType::Text);
    m_name->setPlaceholder(QStringLiteral("Ej.: Barbería El Cangrejo"));
    layout->addWidget(m_error);
    layout->addWidget(m_name);
    layout->addSpacing(4);
    layout->addWidget(m_submit);
    setTabOrder(m_name->input(), m_submit);
    // Until the screen passes an owner, a submission answers with the session-ended message.
    setSession(std::nullopt);
}

void NewBusinessForm::setSession(const std::optional<Session> &session)
{
    // The action holds its own copy of `session`, so a new owner reaches submissions only through
    // another call here, which apply() makes for each new uid.
    setAction<NewBusinessResult>(kCreateOp, kCreateFailed,
                                 [session](const FormData &form) { return submitNewBusiness(form, session); }, m_error,
                                 [this](const NewBusinessResult &result) { showFields(result); });
}

void NewBusinessForm::showResult(const NewBusinessResult &result)
{
    m_error->setMessage(result.error.value_or(QString()));
    showFields(result);
}

void NewBusinessForm::showFields(const NewBusinessResult &result)
{
    // The field gets back the text as typed, and its error is cleared when the name passed.
    m_name->setText(result.values.name);
    m_name->setError(result.fieldErrors.name.value_or(QString()));
    // The caret goes back to the name, to correct it or to try again.
    if (result.fieldErrors.name || result.error)
        m_name->input()->setFocus(Qt::OtherFocusReason);
}

NewBusinessScreen::NewBusinessScreen(AuthWatch *watch, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("newBusinessScreen"));

    auto *page = new EntryPage(480, this);
    page->alignTop();
    m_page = page;
    auto *card = new EntryCard;
    QVBoxLayout *body = card->content();
    body->addWidget(entryText(QStringLiteral("Último paso"), "small", "muted", card));
    body->addSpacing(6);
    auto *heading = entryText(QStringLiteral("¿Cómo se llama tu negocio?"), "screenTitle", nullptr, card);
    a11y::setRole(heading, QAccessible::Heading);
    body->addWidget(heading);
    body->addSpacing(6);
    body->addWidget(entryText(QStringLiteral("Aparece en tu panel y en tu cuenta."), nullptr, "muted", card));
    body->addSpacing(24);
    m_form = new NewBusinessForm(card);
    body->addWidget(m_form);
    page->column()->addWidget(card);

    m_view = new LoadView(m_page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_form->nameField()->input());

    // This first load is made while m_uid is still empty, so it returns an empty OwnerBusiness
    // without reading, and applyCheck ignores it.
    m_loader = new AsyncLoader<OwnerBusiness>(makeLoad(), {QString()}, this);
    connect(m_loader, &AsyncLoaderBase::stateChanged, this, &NewBusinessScreen::applyCheck);
    (watch ? watch : AuthWatch::shared())->follow(this, [this](const AuthState &state) { apply(state); });
}

NewBusinessScreen::~NewBusinessScreen()
{
    restoreTitle();
}

bool NewBusinessScreen::isFormShown() const
{
    return m_view->page() == LoadView::Page::Ready;
}

AsyncLoader<NewBusinessScreen::OwnerBusiness>::Load NewBusinessScreen::makeLoad() const
{
    // The uid is captured when the load is made and travels with the answer, so applyCheck can
    // tell a read for an earlier owner from one for the current owner.
    return [db = getCloud().db, uid = m_uid]() -> OwnerBusiness {
        if (uid.isEmpty())
            return {};
        return {uid, getBusiness(*db, uid).has_value()};
    };
}

void NewBusinessScreen::apply(const AuthState &state)
{
    // After leave(), no state change is acted on, so a pending redirect is not overridden.
    if (m_leaving)
        return;
    switch (state.status) {
    case AuthState::Loading:
        return;
    case AuthState::Out:
        m_form->setSession(std::nullopt);
        leave(routes::kSignIn);
        return;
    case AuthState::In:
        break;
    }
    // Repeated In notifications for the same owner neither restart the check nor hide a form
    // already shown.
    if (state.uid == m_uid)
        return;

    // A new owner: check again whether they already have a business.
    m_uid = state.uid;
    m_form->setSession(Session{m_uid, getCloud().db});
    m_checked = false;
    restoreTitle();
    m_view->showPage(LoadView::Page::Loading);
    m_loader->update(makeLoad(), {m_uid});
}

void NewBusinessScreen::applyCheck()
{
    // Only the first answer for the owner decides; the form, once shown, stays.
    if (m_leaving || m_checked || m_uid.isEmpty())
        return;
    switch (m_loader->state()) {
    case LoadState::Loading:
        return;
    case LoadState::Ready:
        // An answer read for a previous owner is ignored; the load made for the current one is
        // still to arrive.
        if (m_loader->data()->uid != m_uid)
            return;
        m_checked = true;
        if (m_loader->data()->hasBusiness)
            leave(routes::kWorkspace);
        else
            showForm();
        return;
    case LoadState::Error:
        // A failed read is not shown: the action reads again before it writes.
        m_checked = true;
        showForm();
        return;
    }
}

void NewBusinessScreen::showForm()
{
    m_view->showPage(LoadView::Page::Ready);
    setTitle();
    m_form->nameField()->input()->setFocus(Qt::OtherFocusReason);
}

void NewBusinessScreen::setTitle()
{
    QWidget *w = window();
    if (!w || !isVisible())
        return;
    // The old title is saved only when the window changes; without this, a second call would save
    // kTitle itself over the window's first title.
    if (m_titledWindow != w) {
        m_titledWindow = w;
        m_previousTitle = w->windowTitle();
    }
    w->setWindowTitle(kTitle);
}

void NewBusinessScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A form revealed while the screen was hidden gets its title here, since setTitle does nothing
    // while the screen is invisible.
    if (isFormShown())
        setTitle();
}

void NewBusinessScreen::leave(const QString &route)
{
    // The flag is set before the redirect is queued, so apply and applyCheck stop acting while it
    // is pending.
    m_leaving = true;
    redirectLater(this, route);
}

void NewBusinessScreen::hideEvent(QHideEvent *event)
{
    // The window hides a screen when another takes its place (not when it is minimised).
    if (!event->spontaneous())
        restoreTitle();
    QWidget::hideEvent(event);
}

void NewBusinessScreen::restoreTitle()
{
    // The old title returns only if this screen's title is still on the window; a destroyed window
    // leaves the QPointer null and is skipped.
    if (m_titledWindow && m_titledWindow->windowTitle() == kTitle)
        m_titledWindow->setWindowTitle(m_previousTitle);
    m_titledWindow = nullptr;
}

} // namespace vorna
