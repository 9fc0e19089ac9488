#pragma once
// A form: the fields inside it are submitted together by name, Enter in a field submits it, and
// while its action runs the form is "submitting" (its SubmitButton shows the pending state).
// The action is a blocking function from the submitted fields to a FormResult; it runs on the I/O
// pool and its answer is applied on the interface thread by applyFormResult, unless the form is
// gone by then.

#include "store/runtime.h"
#include "ui/elements/async.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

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

    // What submitting does: `action` runs on the I/O pool with the submitted fields; its result
    // is applied with applyFormResult, the banner going to `banner` and the rest to `showFields`.
    // A failure that escapes the action is decoded on the worker, logged under `op` and told
    // with `unexpected`; the values kept are then those the result type reads from the fields
    // (R's Values::fromForm).
    template <typename R>
    void setAction(const QString &op, const QString &unexpected, std::function<R(const FormData &)> action,
                   FormError *banner, std::function<void(const R &)> showFields)
    {
        m_run = [this, op, unexpected, action = std::move(action), banner,
                 showFields = std::move(showFields)](const FormData &data) {
            runAsync(
                this,
                [op, unexpected, action, data]() -> R {
                    try {
                        return action(data);
                    } catch (...) {
                        R failed;
                        failed.values = decltype(failed.values)::fromForm(data);
                        failed.fail(op, decodeFailure(std::current_exception()),
                                    failureText(FailureKind::Unexpected, unexpected));
                        return failed;
                    }
                },
                [this, banner, showFields](AsyncResult<R> answer) {
                    setSubmitting(false);
                    const R &result = answer.value();
                    applyFormResult(result, banner, [&] { showFields(result); });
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
