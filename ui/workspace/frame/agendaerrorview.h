#pragma once
// What the agenda section shows after one of its screens failed unexpectedly: the heading
// "Agenda" and an alert with "Algo salió mal", what happened, and "Intentar de nuevo", which
// shows the section again from the start.

#include <QWidget>

namespace vorna {

class AgendaErrorView : public QWidget {
    Q_OBJECT

public:
    explicit AgendaErrorView(QWidget *parent = nullptr);

signals:
    void retryRequested();
};

} // namespace vorna
