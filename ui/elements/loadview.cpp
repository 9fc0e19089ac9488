#include "ui/elements/loadview.h"

#include "ui/elements/arrivalfocus.h"
#include "ui/elements/errorboundary.h"
#include "ui/elements/loadingplaceholder.h"
#include "ui/elements/views.h"

#include <QStackedLayout>

namespace vorna {

LoadView::LoadView(QWidget *ready, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loading(new LoadingPlaceholder(this))
    , m_error(new ErrorView(ErrorView::defaultMessage(), this))
    , m_ready(ready)
{
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_ready);
    m_stack->setCurrentWidget(m_loading);
}

void LoadView::showPage(Page page)
{
    switch (page) {
    case Page::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Page::Error:
        m_stack->setCurrentWidget(m_error);
        break;
    case Page::NotFound:
        // Few screens ever need it, so it is made on first use.
        if (!m_notFound) {
            m_notFound = new NotFoundView(this);
            m_stack->addWidget(m_notFound);
        }
        m_stack->setCurrentWidget(m_notFound);
        break;
    case Page::Ready:
        m_stack->setCurrentWidget(m_ready);
        break;
    }
    // A screen that arrived while loading holds the focus itself (or lost it to the frame coming
    // up); once something is on show, its first control takes it over.
    if (page != Page::Loading)
        arrival::contentShown(m_stack->currentWidget());
    if (m_page != page) {
        m_page = page;
        emit pageChanged(page);
    }
}

void LoadView::showRendered(const std::function<Page()> &render)
{
    Page page = Page::Error;
    try {
        page = render();
    } catch (...) {
        if (reportScreenFailure(this))
            return;
        page = Page::Error;
    }
    showPage(page);
}

} // namespace vorna
