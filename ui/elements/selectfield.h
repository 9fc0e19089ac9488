#pragma once
// A drop-down with a value per entry, labelled like a field. Each entry shows a label and
// submits its value; an entry may carry no value (empty text), such as "Otra" or "Sin visita".
// The closed box elides a long entry with "…" and shows a chevron at its right. It can be drawn
// as chosen (primary border and tint), for a drop-down that stands beside quick choices.

#include "ui/elements/fieldframe.h"

#include <QComboBox>

namespace vorna {

// The box itself: a QComboBox that elides its text and draws the chevron in the text colour.
class SelectBox : public QComboBox {
    Q_OBJECT

public:
    explicit SelectBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class SelectField : public FieldFrame {
    Q_OBJECT

public:
    // With an empty label, `accessibleLabel` names the box ("Otra duración").
    SelectField(const QString &name, const QString &label, QWidget *parent = nullptr,
                const QString &accessibleLabel = QString());

    SelectBox *comboBox() const { return m_box; }

    void addOption(const QString &label, const QString &value);
    void clearOptions();
    int count() const;

    // The value of the shown entry ("" for an entry without one).
    QString value() const;
    // Shows the first entry with this value; returns false (and changes nothing) when none has it.
    bool setValue(const QString &value);

    void setChosenLook(bool chosen);

signals:
    // The shown entry changed, by the user or by setValue.
    void valueChanged(const QString &value);
    // The user picked an entry (also the one already shown).
    void activated(const QString &value);

private:
    SelectBox *m_box;
};

} // namespace vorna
