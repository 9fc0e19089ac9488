/*
 * Builds the single top-level window. It holds a margin-free layout with a viewport widget that
 * the router fills, and a navigation bridge tied to that router. Back navigation comes from the
 * platform's Back key sequence and the mouse's back button. The router opens the start address, or
 * the root route when none was given, during construction.
 */
#include "host/mainwindow.h"

#include "host/appinfo.h"
#include "host/navigationbridge.h"
#include "ui/elements/routes.h"
#include "ui/elements/logomark.h"

#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace vorna {

MainWindow::MainWindow(ScreenRegistry registry, const QString &basePath, const QString &startAddress, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromUtf8(app::kProductName));
    setWindowIcon(logoIcon());
    resize(1280, 820);
    setMinimumSize(360, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *viewport = new QWidget(this);
    viewport->setObjectName(QStringLiteral("viewport"));
    layout->addWidget(viewport);

    // The router is a Qt child of the window, while the bridge is a member. Members are destroyed
    // before the QWidget base deletes its children, so the bridge always goes before the router it
    // refers to.
    m_router = new Router(std::move(registry), viewport, this);
    m_bridge = std::make_unique<NavigationBridge>(*m_router, basePath);

    // Back like a browser's: Alt+Left (the platform's Back key) and the mouse's back button.
    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, m_router, &Router::back);

    m_router->push(startAddress.isEmpty() ? QString(routes::kRoot) : startAddress);
}

MainWindow::~MainWindow() = default;

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // The back button is handled on release and accepted, so it does not propagate to the parent;
    // every other button keeps the default handling.
    if (event->button() == Qt::BackButton) {
        m_router->back();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vorna
