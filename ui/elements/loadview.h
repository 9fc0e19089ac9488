#pragma once
// The one way a data screen draws its loader: the loading placeholder until the first answer,
// the error view when the load failed, the not-found view when the record asked for does not
// exist, and the screen's own view when the data are there. A reload keeps the page on show
// until its answer arrives (the loader keeps the old data meanwhile).

#include "ui/elements/asyncloader.h"

#include <QWidget>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace vorna {

class ErrorView;
class LoadingPlaceholder;
class NotFoundView;

class LoadView : public QWidget {
    Q_OBJECT

public:
    enum class Page { Loading, Error, NotFound, Ready };

    // `ready` is the screen's own view; the load view takes it.
    explicit LoadView(QWidget *ready, QWidget *parent = nullptr);

    Page page() const { return m_page; }
    void showPage(Page page);

    // Follows `loader`: its state decides the page, and on data `render` draws them and says
    // which page stands (Ready, or NotFound for a missing record). A `render` that throws
    // (data that cannot be drawn) is a failure of the screen: it goes to the error boundary
    // around the view, or shows the error page when there is none.
    template <typename T>
    void bind(AsyncLoader<T> *loader, std::function<Page(const T &data)> render)
    {
        // What was last drawn: an answer equal to it (a reload after a change made here, heard
        // again from the store) leaves the page exactly as it stands, focus and typing included.
        auto shown = std::make_shared<std::optional<T>>();
        auto apply = [this, loader, render = std::move(render), shown](bool force) {
            switch (loader->state()) {
            case LoadState::Loading:
                showPage(Page::Loading);
                return;
            case LoadState::Error:
                shown->reset();
                showPage(Page::Error);
                return;
            case LoadState::Ready:
                if constexpr (std::equality_comparable<T>) {
                    if (!force && *shown && **shown == *loader->data() && m_page != Page::Loading && m_page != Page::Error)
                        return;
                    *shown = *loader->data();
                }
                showRendered([&] { return render(*loader->data()); });
                return;
            }
        };
        m_redraw = [apply] { apply(true); };
        connect(loader, &AsyncLoaderBase::stateChanged, this, [apply] { apply(false); });
        apply(false);
    }

    // Draws the loader's current state again (the screen's layout changed with the width).
    void redraw()
    {
        if (m_redraw)
            m_redraw();
    }

    LoadingPlaceholder *placeholder() const { return m_loading; }
    ErrorView *errorView() const { return m_error; }
    QWidget *readyView() const { return m_ready; }

signals:
    void pageChanged(vorna::LoadView::Page page);

private:
    void showRendered(const std::function<Page()> &render);

    QStackedLayout *m_stack;
    LoadingPlaceholder *m_loading;
    ErrorView *m_error;
    NotFoundView *m_notFound = nullptr;
    QWidget *m_ready;
    Page m_page = Page::Loading;
    std::function<void()> m_redraw;
};

} // namespace vorna
