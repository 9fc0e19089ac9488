#pragma once
// A modal dialog inside the window ("Apartar cita"): the window is dimmed, a card stands in its
// middle (full width less 16 on each side below 640) with its heading, an optional line under
// it and a close button "✕" named "Cerrar". While open, Tab and Shift+Tab cycle through the
// card's controls only, the rest of the window cannot be clicked, Esc closes it, and on closing
// the focus returns to the control that opened it.

#include <QPointer>
#include <QWidget>

class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vorna {

class WrapLabel;

class ModalDialog : public QWidget {
    Q_OBJECT

public:
    // `window` is any widget of the window it covers.
    ModalDialog(const QString &title, QWidget *window);

    void setTitle(const QString &title);
    QString title() const;
    // A muted line under the heading; empty hides it.
    void setSubtitle(const QString &subtitle);
    // Names the dialog for assistive technology when it differs from the heading.
    void setDialogName(const QString &name);

    // Where the content goes.
    QVBoxLayout *body() const { return m_body; }
    QPushButton *closeButton() const { return m_close; }
    QFrame *card() const { return m_card; }

    // Shows the dialog and focuses its first control after the close button (or the close
    // button when there is none).
    void open();
    // Hides it, emits closed() and gives the focus back. Nothing happens when already closed.
    void close();
    bool isOpen() const { return isVisible(); }

signals:
    void closed();

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> focusables() const;
    void place();

    QFrame *m_card;
    WrapLabel *m_title;
    WrapLabel *m_subtitle;
    QPushButton *m_close;
    QVBoxLayout *m_body;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_opener;
};

} // namespace vorna
