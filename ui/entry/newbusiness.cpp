#include "ui/entry/newbusiness.h"

#include "domain/identity.h"
#include "store/businessops.h"
#include "ui/entry/authwatch.h"
#include "ui/entry/entrylayout.h"
#include "ui/entry/entrytext.h"
#include "ui/entry/redirect.h"
#include "ui/workspace/elements/accessibility.h"
#include "ui/workspace/elements/field.h"
#include "ui/workspace/elements/formerror.h"
#include "ui/workspace/elements/loadingplaceholder.h"
#include "ui/workspace/elements/submitbutton.h"
#include "ui/workspace/elements/wraplabel.h"

#include <QDateTime>
#include <QHideEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vorna {

namespace {

const QString kNameField = QStringLiteral("name");
const QString kTitle = QStringLiteral("Crea tu negocio · Vorna");
const QString kCreateFailed = QStringLiteral("No pudimos crear tu negocio. Intenta de nuevo.");

constexpr qsizetype kMinName = 2;
constexpr qsizetype kMaxName = 80;

} // namespace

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

NewBusinessResult submitNewBusiness(const FormData &form, const std::optional<Session> &session)
{
    NewBusinessResult result;
    result.values.name = formText(form, kNameField);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString name = trimWhiteSpace(result.values.name);
    result.fieldErrors.name = checkBusinessName(name);
    if (result.fieldErrors.name)
        return result;

    try {
        // createBusiness writes only when there is no business yet: a second submission
        // (another window, a double click) changes nothing and just goes on.
        createBusiness(*session->db, session->uid, name, Instant::fromMs(QDateTime::currentMSecsSinceEpoch()));
        result.next = QStringLiteral("/app/");
    } catch (...) {
        logError(std::current_exception(), QStringLiteral("createBusiness"));
        result.error = kCreateFailed;
    }
    return result;
}

NewBusinessResult submitNewBusiness(const FormData &form)
{
    return submitNewBusiness(form, currentSession());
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

    setAction<NewBusinessResult>([](const FormData &form) { return submitNewBusiness(form); },
                                 [this](AsyncResult<NewBusinessResult> answer) {
                                     if (!answer.ok()) {
                                         // The action answers every store failure itself.
                                         logError(answer.failure(), QStringLiteral("createBusiness"));
                                         NewBusinessResult fallback;
                                         fallback.values.name = m_name->text();
                                         fallback.error = kCreateFailed;
                                         showResult(fallback);
                                         return;
                                     }
                                     const NewBusinessResult &result = answer.value();
                                     if (result.next) {
                                         navigateTo(*result.next);
                                         return;
                                     }
                                     showResult(result);
                                 });
}

void NewBusinessForm::showResult(const NewBusinessResult &result)
{
    m_error->setMessage(result.error.value_or(QString()));
    m_name->setText(result.values.name);
    m_name->setError(result.fieldErrors.name.value_or(QString()));
    // The caret goes back to the name, to correct it or to try again.
    if (result.fieldErrors.name || result.error)
        m_name->input()->setFocus(Qt::OtherFocusReason);
}

NewBusinessScreen::NewBusinessScreen(AuthWatch *watch, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_placeholder(new LoadingPlaceholder(this))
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

    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_page);
    m_stack->setCurrentWidget(m_placeholder);
    setFocusProxy(m_form->nameField()->input());

    (watch ? watch : AuthWatch::shared())->follow(this, [this](const AuthState &state) { apply(state); });
}

NewBusinessScreen::~NewBusinessScreen()
{
    restoreTitle();
}

bool NewBusinessScreen::isFormShown() const
{
    return m_stack->currentWidget() == m_page;
}

void NewBusinessScreen::apply(const AuthState &state)
{
    if (m_leaving)
        return;
    switch (state.status) {
    case AuthState::Loading:
        return;
    case AuthState::Out:
        leave(QStringLiteral("/ingresar/"));
        return;
    case AuthState::In:
        break;
    }
    if (state.uid == m_uid)
        return;

    // A new owner: check again whether they already have a business.
    m_uid = state.uid;
    restoreTitle();
    m_stack->setCurrentWidget(m_placeholder);
    const quint64 ticket = ++m_check;
    const QString uid = m_uid;
    const std::shared_ptr<cloud::Firestore> db = getCloud().db;
    runAsync(this, [db, uid] { return getBusiness(*db, uid); },
             [this, ticket, uid](AsyncResult<std::optional<Business>> answer) {
                 if (ticket != m_check || uid != m_uid || m_leaving)
                     return;
                 if (answer.ok() && answer.value())
                     leave(QStringLiteral("/app/"));
                 else
                     showForm();   // also when the read failed: the action reads again before writing
             });
}

void NewBusinessScreen::showForm()
{
    m_stack->setCurrentWidget(m_page);
    setTitle();
    m_form->nameField()->input()->setFocus(Qt::OtherFocusReason);
}

void NewBusinessScreen::setTitle()
{
    QWidget *w = window();
    if (!w || !isVisible())
        return;
    if (m_titledWindow != w) {
        m_titledWindow = w;
        m_previousTitle = w->windowTitle();
    }
    w->setWindowTitle(kTitle);
}

void NewBusinessScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isFormShown())
        setTitle();
}

void NewBusinessScreen::leave(const QString &route)
{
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
    if (m_titledWindow && m_titledWindow->windowTitle() == kTitle)
        m_titledWindow->setWindowTitle(m_previousTitle);
    m_titledWindow = nullptr;
}

} // namespace vorna
