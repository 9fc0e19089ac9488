/*
 * Sizes and paints the themed drop-down and wraps it as a labelled field. SelectBox sizes itself
 * from its widest entry, capped at 360 px, plus fixed text insets. It paints the closed box
 * itself: the style draws the frame and an elided label, then a chevron icon in the enabled or
 * disabled text colour. SelectField keeps each entry's value in the item data, reads and selects
 * by that data, and relays the combo box's index changes and activations as value-based signals.
 */
#include "ui/elements/selectfield.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace vorna {

namespace {
constexpr int kChevron = 20;
constexpr int kChevronRight = 14;
constexpr int kTextLeft = 14;
constexpr int kTextRight = 44 + 1; // the stylesheet's right padding, clear of the chevron, and the border
} // namespace

SelectBox::SelectBox(QWidget *parent)
    : QComboBox(parent)
{
    setMinimumHeight(theme::kControlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    setCursor(Qt::PointingHandCursor);
    view()->setTextElideMode(Qt::ElideRight);
}

QSize SelectBox::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(itemText(i)));
    // Example: an entry 500 px wide is capped at 360, giving 360 + 14 + 45 = 419 px. With no
    // entries the width is 0 + 59 = 59 px.
    return {qMin(widest, 360) + kTextLeft + kTextRight, theme::kControlHeight};
}

QSize SelectBox::minimumSizeHint() const
{
    // Room for a short entry ("Otra") whole; longer ones are elided.
    return {kTextLeft + kTextRight + 4 + QFontMetrics(font()).horizontalAdvance(QStringLiteral("Otra")),
            theme::kControlHeight};
}

void SelectBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // Elides to the edit field's width less 4 px, clamped at zero so a very narrow box never
    // passes a negative width.
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, qMax(0, field.width() - 4));
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);

    painter.setRenderHint(QPainter::Antialiasing);
    // The chevron's square sits kChevronRight px in from the right edge and is centred vertically.
    // For example, a 200×40 box places it at x 166, y 10.
    const QRectF icon(width() - kChevronRight - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
    paintIcon(painter, icon, icons::chevronDown(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

SelectField::SelectField(const QString &name, const QString &label, QWidget *parent, const QString &accessibleLabel)
    : FieldFrame(name, label, parent)
    , m_box(new SelectBox(this))
{
    setControl(m_box, m_box);
    if (!accessibleLabel.isEmpty())
        setAccessibleLabel(accessibleLabel);
    // The current index also changes without the user: addItem on an empty box selects entry 0,
    // clear goes to -1 (value ""), and setValue changes it too. All of these emit valueChanged.
    connect(m_box, &QComboBox::currentIndexChanged, this, [this] { emit valueChanged(value()); });
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        // Uses the index the signal passes, so picking the entry already shown is still reported.
        emit activated(m_box->itemData(index).toString());
    });
}

void SelectField::addOption(const QString &label, const QString &value)
{
    // An entry without a value still carries the empty text, so the form submits "" for it
    // rather than the entry's label.
    m_box->addItem(label, QVariant(value.isNull() ? QStringLiteral("") : value));
}

void SelectField::clearOptions()
{
    m_box->clear();
}

int SelectField::count() const
{
    return m_box->count();
}

QString SelectField::value() const
{
    // With no current entry (an empty box), currentData is an invalid QVariant, whose text is
    // empty.
    return m_box->currentData().toString();
}

bool SelectField::setValue(const QString &value)
{
    // findData returns the first entry whose data matches. Duplicate values therefore always
    // select the earliest entry, and a miss (-1) leaves the current index untouched.
    const int index = m_box->findData(QVariant(value));
    if (index < 0)
        return false;
    m_box->setCurrentIndex(index);
    return true;
}

void SelectField::setChosenLook(bool chosen)
{
    theme::setStyleProperty(m_box, "chosen", chosen);
}

} // namespace vorna
