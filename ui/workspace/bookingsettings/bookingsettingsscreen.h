#pragma once
// "Página de reservas", /app/ajustes/reservas/: the owner switches the public booking page on or
// off, chooses its address word and lists the services customers can book, each with its
// duration and price. It starts from the business of its context and has no load of its own;
// the whole page is one form whose save stores the settings and claims the address word in one
// commit, then reads the business again so the public link shown is the stored one.

#include "store/schema.h"
#include "ui/workspace/bookingsettings/bookingrules.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vorna {

struct BookingFormResult;
class CheckBox;
class Field;
class FormError;
class PanelContext;
class SelectField;
class StatusLine;
class SubmitButton;

// One service row: name, duration and price as typed, and its remove button.
class ServiceRowEditor : public QWidget {
    Q_OBJECT

public:
    ServiceRowEditor(const ServiceRow &row, QWidget *parent = nullptr);

    ServiceRow row() const;
    void setPosition(int position);
    void setWide(bool wide);

    QLineEdit *nameInput() const { return m_name; }
    SelectField *duration() const { return m_duration; }
    QLineEdit *priceInput() const { return m_price; }
    QPushButton *removeButton() const { return m_remove; }

signals:
    void removeRequested();

private:
    void nameRemoveLabel();

    QString m_id;
    QWidget *m_idValue;
    QBoxLayout *m_layout;
    QLineEdit *m_name;
    SelectField *m_duration;
    QLineEdit *m_price;
    QPushButton *m_remove;
};

class BookingSettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit BookingSettingsScreen(const PanelContext &context, QWidget *parent = nullptr);

    BookingInput input() const;
    QList<ServiceRowEditor *> rows() const { return m_rows; }
    ServiceRowEditor *addRow(const ServiceRow &row);

    CheckBox *enabledBox() const { return m_enabled; }
    Field *slugField() const { return m_slug; }
    QPushButton *addServiceButton() const { return m_addService; }
    SubmitButton *submitButton() const { return m_submit; }
    FormError *formError() const { return m_error; }
    StatusLine *savedStatus() const { return m_saved; }
    QWidget *linkBox() const { return m_linkBox; }
    QString linkText() const;
    QPushButton *copyButton() const { return m_copy; }

    void copyLink();

private:
    void fill();
    static BookingInput storedInput(const BookingSettings &stored);
    void showStored(const std::optional<BookingSettings> &stored);
    void showSaved(const BookingFormResult &result);
    void rowsChanged();
    // Brings the message or the saved status at the top into view.
    void revealTop();

    const PanelContext &m_context;
    bool m_wide = true;
    QString m_baseUrl;
    QWidget *m_previousSlug;   // the stored address word, submitted with the form

    QScrollArea *m_scroll;
    FormError *m_error;
    StatusLine *m_saved;
    CheckBox *m_enabled;
    Field *m_slug;
    QWidget *m_linkBox;
    QLabel *m_link;
    QPushButton *m_copy;
    QVBoxLayout *m_rowsLayout;
    QList<ServiceRowEditor *> m_rows;
    BookingInput m_filled;          // the fields as last filled in from the store
    QPushButton *m_addService;
    SubmitButton *m_submit;
};

} // namespace vorna
