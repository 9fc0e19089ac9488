/*
 * Builds the views of the root route and two standalone pages. RootScreen stacks a status view
 * showing only the mark and, once the first signed-out state arrives, the welcome view; each
 * sign-in state picks which one is current. A signed-in state also redirects to the workspace
 * once, and later states are ignored after that. NotFoundPage and WelcomeView are fixed layouts of
 * centred texts and route links, while WorkspaceEntry redirects to the agenda as soon as it is
 * built.
 */
#include "ui/entry/rootscreen.h"
#include "ui/elements/routes.h"

#include "ui/elements/authwatch.h"
#include "ui/entry/entrylayout.h"
#include "ui/elements/redirect.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/loadingplaceholder.h"
#include "ui/elements/logomark.h"
#include "ui/elements/routelink.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vorna {

namespace {

// Calls entryText and centres the text horizontally; the style and tone pass through unchanged.
QWidget *centredText(const QString &text, const char *textStyle, const char *tone, QWidget *parent)
{
    WrapLabel *label = entryText(text, textStyle, tone, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

EntryStatusView::EntryStatusView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("entryStatus"));
    a11y::setRole(this, QAccessible::StatusBar);
    setAccessibleName(QStringLiteral("Cargando…"));
    auto *layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the mark vertically centred.
    layout->addStretch(1);
    layout->addWidget(new LogoMark(72, QString(), this), 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

WelcomeView::WelcomeView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcome"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new EntryPage(400, this);
    outer->addWidget(page);
    QVBoxLayout *column = page->column();
    // The cards of the other entry screens sit inside a shadow margin; these blocks line up
    // with them.
    const int inset = EntryCard::kShadowMargin;
    column->setContentsMargins(inset, 0, inset, 0);

    // The mark shown while the sign-in was being restored stays in place: decorative here.
    column->addWidget(new LogoMark(72, QString(), this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *heading = centredText(QStringLiteral("Vorna"), "screenTitle", nullptr, this);
    a11y::setRole(heading, QAccessible::Heading);
    column->addWidget(heading);
    column->addSpacing(12);
    column->addWidget(centredText(QStringLiteral("Citas para tu negocio: agenda del día, citas anotadas en el local o "
                                                 "reservadas por internet, abonos e historial de cada cliente. En el "
                                                 "celular y en la PC."),
                                  nullptr, "muted", this));
    column->addSpacing(32);
    column->addWidget(new RouteLink(QStringLiteral("Crea tu cuenta"), routes::kSignUp,
                                    LinkStyle::PrimaryButton, this));
    column->addSpacing(12);
    column->addWidget(new RouteLink(QStringLiteral("Ingresar"), routes::kSignIn,
                                    LinkStyle::SecondaryButton, this));
}

RootScreen::RootScreen(AuthWatch *watch, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_status(new EntryStatusView(this))
{
    setObjectName(QStringLiteral("rootScreen"));
    // Only the status view is in the stack until a signed-out state arrives, so it is what shows
    // first.
    m_stack->addWidget(m_status);
    (watch ? watch : AuthWatch::shared())->follow(this, [this](const SignInState &state) { apply(state); });
}

void RootScreen::apply(const SignInState &state)
{
    // Once a redirect is queued, later states change nothing, so an Out arriving meanwhile cannot
    // bring up the welcome view.
    if (m_leaving)
        return;
    switch (state.status) {
    case SignInState::Loading:
        m_stack->setCurrentWidget(m_status);
        break;
    case SignInState::In:
        // The status view stays up while the redirect is pending, even if an earlier Out had shown
        // the welcome view.
        m_stack->setCurrentWidget(m_status);
        m_leaving = true;
        redirectLater(this, routes::kWorkspace);
        break;
    case SignInState::Out:
        // The welcome view is built once, on the first Out, and reused for each later one.
        if (!m_welcome) {
            m_welcome = new WelcomeView(this);
            m_stack->addWidget(m_welcome);
        }
        m_stack->setCurrentWidget(m_welcome);
        break;
    }
}

NotFoundPage::NotFoundPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notFound"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new EntryPage(440, this);
    outer->addWidget(page);
    QVBoxLayout *column = page->column();
    // Uses the same inset as the welcome view, so these blocks line up with the cards of the other
    // entry screens.
    column->setContentsMargins(EntryCard::kShadowMargin, 0, EntryCard::kShadowMargin, 0);

    auto *heading = centredText(QStringLiteral("No encontramos esta página"), "screenTitle", nullptr, this);
    a11y::setRole(heading, QAccessible::Heading);
    column->addWidget(heading);
    column->addSpacing(12);
    column->addWidget(centredText(
        QStringLiteral("Puede que el enlace esté mal escrito o que no tengas acceso a esta sección."), nullptr,
        "muted", this));
    column->addSpacing(24);
    // The link leads to the workspace route, not to the root.
    column->addWidget(new RouteLink(QStringLiteral("Ir al inicio"), routes::kWorkspace, LinkStyle::Text, this),
                      0, Qt::AlignHCenter);
}

WorkspaceEntry::WorkspaceEntry(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceEntry"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LoadingPlaceholder(this));
    // The redirect is requested from the constructor, so the placeholder is all this screen shows.
    redirectLater(this, routes::kAgenda);
}

} // namespace vorna
