#pragma once
// A group of toggle buttons under one accessible name: the weekdays a barber works (several at
// once, kept in the order they were chosen) or the quick durations (one at a time, or none
// while a duration from elsewhere is chosen). The chosen ones are drawn in the primary colour.
// Each button is a tab stop, Space and Enter toggle it, and it reports itself as checked.
// In a form the group submits its value: the chosen value (single), or the chosen values in
// the order of choosing (several).

#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

namespace vorna {

enum class ToggleMode { Single, Multiple };

class ToggleGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant fieldValue READ fieldValue)

public:
    ToggleGroup(const QString &accessibleName, ToggleMode mode, QWidget *parent = nullptr);

    // `accessibleName` defaults to the label ("Lu" may be named "Lunes").
    QPushButton *addOption(const QString &label, const QString &value, const QString &accessibleName = QString());

    ToggleMode mode() const { return m_mode; }
    // The chosen values in the order they were chosen.
    QStringList selected() const { return m_selected; }
    // The one chosen value, or "" (single mode).
    QString value() const { return m_selected.value(0); }
    void setSelected(const QStringList &values);
    QVariant fieldValue() const;

    QPushButton *button(const QString &value) const;

signals:
    // The user or setSelected changed the choice.
    void selectionChanged(const QStringList &selected);

private:
    void toggled(const QString &value);
    void refresh();

    ToggleMode m_mode;
    QHBoxLayout *m_row;
    QList<QPair<QString, QPushButton *>> m_options;
    QStringList m_selected;
};

} // namespace vorna
