#pragma once
// The one window of the program: "Vorna", 1280 x 820 at start, never smaller than 360 x 560,
// showing the screen of the current route.

#include "host/router.h"

#include <QWidget>

#include <memory>

namespace vorna {

class NavigationBridge;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `basePath` is the prefix the runtime puts before a route when it asks for a fresh page
    // load; the window strips it again.
    // The window opens on startAddress (a route such as /reservar/?n=mi-barberia, for a counter
    // computer that customers book on), or on the root route when it is empty.
    explicit MainWindow(ScreenRegistry registry, const QString &basePath = QString(),
                        const QString &startAddress = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    Router &router() { return *m_router; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Router *m_router;
    std::unique_ptr<NavigationBridge> m_bridge;
};

} // namespace vorna
