#pragma once
// A form: the fields inside it are submitted together by name, Enter in a field submits it, and
// while its action runs the form is "submitting" (its SubmitButton shows the pending state).
// The action is a blocking function from the submitted fields to a result; it runs on the I/O
// pool and its answer comes back on the interface thread, unless the form is gone by then.

#include "store/runtime.h"
#include "ui/elements/async.h"

#include <QWidget>

#include <functional>

namespace vorna {

class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr);

    // Property that makes a widget inside the form a submitted field under this name. Field
    // sets it on its input; other controls may set it themselves.
    static constexpr char kFieldName[] = "fieldName";

    // The current values of every named control inside the form.
    FormData values() const;

    bool isSubmitting() const { return m_submitting; }

    // What submitting does: `action` runs on the I/O pool with the submitted fields, `apply`
    // receives its answer (or the exception it threw) on the interface thread.
    template <typename R>
    void setAction(std::function<R(const FormData &)> action,
                   std::function<void(AsyncResult<R>)> apply)
    {
        m_run = [this, action = std::move(action), apply = std::move(apply)](const FormData &data) {
            runAsync(this, [action, data] { return action(data); },
                     [this, apply](AsyncResult<R> result) {
                         setSubmitting(false);
                         apply(std::move(result));
                     });
        };
    }

    // Submits the form (a SubmitButton click, or Enter in a field). Ignored while submitting.
    void submit();

signals:
    void submittingChanged(bool submitting);
    // Emitted with the submitted values whenever a submission starts.
    void submitted(const vorna::FormData &values);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setSubmitting(bool submitting);

    bool m_submitting = false;
    std::function<void(const FormData &)> m_run;
};

} // namespace vorna
