#pragma once
// The new-business screen (/app/nuevo-negocio/), the last step of getting started: it asks for
// the business's name and creates the business with its default station. It has no session
// gate (the gate would send an owner without a business straight back here), so it makes its
// own checks: a signed-out visitor goes to sign-in, an owner who already has a business to the
// workspace.

#include "store/runtime.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/form.h"
#include "ui/elements/loadview.h"
#include "ui/elements/services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace vorna {

class AuthWatch;
struct AuthState;
class Field;
class FormError;
class SubmitButton;

struct NewBusinessFieldErrors {
    std::optional<QString> name;
};
struct NewBusinessValues {
    QString name;   // exactly as typed

    static NewBusinessValues fromForm(const FormData &form);
};
using NewBusinessResult = FormResult<NewBusinessFieldErrors, NewBusinessValues>;

// The name rule, on the trimmed name; nullopt when it passes.
std::optional<QString> checkBusinessName(const QString &trimmedName);

// Creates the business of the owner of `session` unless it already has one, then goes on to the
// workspace. Failures of the store are logged as "createBusiness" when the result is applied.
NewBusinessResult submitNewBusiness(const FormData &form, const std::optional<Session> &session);

class NewBusinessForm : public Form {
    Q_OBJECT

public:
    explicit NewBusinessForm(QWidget *parent = nullptr);

    // The owner the business is created for; without one a submission answers the session-ended
    // message. The screen sets it as the sign-in changes.
    void setSession(const std::optional<Session> &session);
    void showResult(const NewBusinessResult &result);

    Field *nameField() const { return m_name; }
    FormError *formError() const { return m_error; }
    SubmitButton *submitButton() const { return m_submit; }

private:
    void showFields(const NewBusinessResult &result);

    FormError *m_error;
    Field *m_name;
    SubmitButton *m_submit;
};

class NewBusinessScreen : public QWidget {
    Q_OBJECT

public:
    // Follows `watch`, the program's own watch when none is given.
    explicit NewBusinessScreen(AuthWatch *watch = nullptr, QWidget *parent = nullptr);
    ~NewBusinessScreen() override;

    NewBusinessForm *form() const { return m_form; }
    bool isFormShown() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Whether the owner already has a business, as read for `uid`.
    struct OwnerBusiness {
        QString uid;
        bool hasBusiness = false;
    };

    AsyncLoader<OwnerBusiness>::Load makeLoad() const;
    void apply(const AuthState &state);
    void applyCheck();
    void showForm();
    void leave(const QString &route);
    // The window shows this screen's own title while the form is shown.
    void setTitle();
    void restoreTitle();

    LoadView *m_view;
    QWidget *m_page;
    NewBusinessForm *m_form;
    AsyncLoader<OwnerBusiness> *m_loader;
    QString m_uid;
    bool m_checked = false;
    bool m_leaving = false;
    QPointer<QWidget> m_titledWindow;   // the window whose title this screen set
    QString m_previousTitle;
};

} // namespace vorna
