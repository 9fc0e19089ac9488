#pragma once
// PLACEHOLDER for the root route until the entry routing (welcome screen, redirect of a signed-in
// owner to the workspace) is registered by the entry screens, which replace it: the product's
// mark at 72, its name and what it is for, centred. It offers no actions.

#include <QWidget>

namespace vorna {

class PlaceholderRoot : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderRoot(QWidget *parent = nullptr);
};

} // namespace vorna
