#pragma once
// Whole-area messages: the data of a screen could not be loaded, or the record asked for does
// not exist.

#include <QWidget>

namespace vorna {

class WrapLabel;

class ErrorView : public QWidget {
    Q_OBJECT

public:
    static QString defaultMessage();

    explicit ErrorView(const QString &message = defaultMessage(), QWidget *parent = nullptr);
    QString message() const;

private:
    WrapLabel *m_message;
};

class NotFoundView : public QWidget {
    Q_OBJECT

public:
    explicit NotFoundView(QWidget *parent = nullptr);
};

} // namespace vorna
