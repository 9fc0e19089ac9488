/*
 * The theme holds one table of colour roles, each with a token name and an RGB value, and builds
 * the look from it. color and roleName look a role up in the table. styleSheet fills the QSS
 * template's colour tokens from the same table, and makePalette maps Qt palette roles onto it.
 * install registers the bundled fonts, then sets the Fusion style, palette, font and stylesheet on
 * the application, and then installs the accessibility, keyboard, focus-ring, edit-menu and wheel
 * helpers in a fixed order. setStyleProperty and makeLabel let widgets carry the properties the
 * stylesheet selectors match on.
 */
#include "ui/elements/theme.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/editmenu.h"
#include "ui/elements/focusring.h"
#include "ui/elements/keyboard.h"
#include "ui/elements/wheelguard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

#include <array>

namespace vorna::theme {

namespace {

// One colour role: the enum value, the token name the stylesheet template uses in braces, and an
// RGB value with no alpha. Opacity comes only from a token's percent.
struct RoleEntry {
    ColorRole role;
    const char *name;
    QRgb rgb;
};

// The array size must equal the row count. Each role needs a row, because entry returns the first
// match and treats a missing role as unreachable.
constexpr std::array<RoleEntry, 15> kRoles{{
    {ColorRole::Background, "background", 0xf4f7f6},
    {ColorRole::Foreground, "foreground", 0x0f1f1c},
    {ColorRole::Surface, "surface", 0xffffff},
    {ColorRole::Muted, "muted", 0x4a5b57},
    {ColorRole::Border, "border", 0xdce5e2},
    {ColorRole::Primary, "primary", 0x0f766e},
    {ColorRole::PrimaryHover, "primary-hover", 0x0b5f59},
    {ColorRole::PrimaryForeground, "primary-foreground", 0xffffff},
    {ColorRole::PrimarySoft, "primary-soft", 0xe3f3f0},
    {ColorRole::Accent, "accent", 0xf5b83d},
    {ColorRole::AccentSoft, "accent-soft", 0xfdebc3},
    {ColorRole::AccentForeground, "accent-foreground", 0x3d2a00},
    {ColorRole::Danger, "danger", 0xa3271b},
    {ColorRole::DangerSoft, "danger-soft", 0xfef3f2},
    {ColorRole::Focus, "focus", 0x0f766e},
}};

// Finds a role by linear search over the table; color and roleName both go through it.
const RoleEntry &entry(ColorRole role)
{
    for (const RoleEntry &e : kRoles) {
        if (e.role == role)
            return e;
    }
    // Reaching this point means the role has no row in kRoles, which the code declares impossible.
    Q_UNREACHABLE();
}

// The faces in use: 500 for running text, 600 for labels, 700 for buttons and card titles,
// 800 for screen titles and the product word.
constexpr std::array<const char *, 4> kFontFiles{{
    ":/vorna/fonts/Manrope-Medium.ttf",
    ":/vorna/fonts/Manrope-SemiBold.ttf",
    ":/vorna/fonts/Manrope-Bold.ttf",
    ":/vorna/fonts/Manrope-ExtraBold.ttf",
}};

// A function-local static is built on first use, so install can fill it and registeredFontFamilies
// can read it without depending on the order in which globals are initialised.
QStringList &fontFamilies()
{
    static QStringList families;
    return families;
}

// Written with colour tokens: {role} is the role's colour, {role/NN} the same at NN % opacity.
constexpr char kStyleTemplate[] = R"QSS(
QToolTip {
    background: {foreground}; color: {surface}; border: none; padding: 6px 8px; font-size: 13px;
}
QMenu {
    background: {surface}; color: {foreground}; border: 1px solid {border}; padding: 6px;
}
QMenu::item { padding: 8px 24px 8px 12px; border-radius: 8px; }
QMenu::item:selected { background: {primary-soft}; color: {foreground}; }
QMenu::item:disabled { color: {muted/60}; }
QMenu::separator { height: 1px; background: {border}; margin: 4px 8px; }

QLabel[textStyle="screenTitle"] { font-size: 28px; font-weight: 800; }
QLabel[textStyle="heading"] { font-size: 22px; font-weight: 800; }
QLabel[textStyle="cardTitle"] { font-size: 18px; font-weight: 700; }
QLabel[textStyle="label"] { font-size: 14px; font-weight: 600; }
QLabel[textStyle="semibold"] { font-size: 16px; font-weight: 600; }
QLabel[textStyle="small"] { font-size: 14px; font-weight: 500; }
QLabel[textStyle="smallStrong"] { font-size: 14px; font-weight: 600; }
QLabel[textStyle="caption"] { font-size: 13px; font-weight: 500; }
QLabel[tone="muted"] { color: {muted}; }
QLabel[tone="danger"] { color: {danger}; }
QLabel[tone="primary"] { color: {primary}; }

QLineEdit {
    background: {surface}; color: {foreground};
    border: 1px solid {border}; border-radius: 12px; padding: 0 13px;
    font-size: 16px; font-weight: 500;
    selection-background-color: {primary-soft}; selection-color: {foreground};
}
QLineEdit:focus { border: 2px solid {focus}; padding: 0 12px; }
QLineEdit[invalid="true"] { border: 1px solid {danger}; }
QLineEdit[invalid="true"]:focus { border: 2px solid {danger}; padding: 0 12px; }
QLineEdit:disabled { background: {background}; color: {muted}; }

QPushButton[variant] {
    border-radius: 12px; padding: 0 20px; font-size: 16px; font-weight: 700;
}
QPushButton[variant="primary"] {
    background: {primary}; color: {primary-foreground}; border: 1px solid {primary};
}
QPushButton[variant="primary"]:hover, QPushButton[variant="primary"]:pressed {
    background: {primary-hover}; border-color: {primary-hover};
}
QPushButton[variant="primary"]:disabled {
    background: {primary}; color: {primary-foreground}; border-color: {primary};
}
QPushButton[variant="secondary"] {
    background: {surface}; color: {foreground}; border: 1px solid {border};
}
QPushButton[variant="secondary"]:hover, QPushButton[variant="secondary"]:pressed {
    background: {primary-soft};
}
QPushButton[variant="secondary"]:disabled { background: {surface}; color: {foreground}; }
QPushButton[variant="link"] {
    background: transparent; color: {primary}; border: none; padding: 0 2px;
    font-size: 16px; font-weight: 600; text-decoration: underline;
}
QPushButton[variant="link"]:hover { color: {primary-hover}; }

QPushButton[variant="remove"] {
    background: transparent; color: {danger}; border: 1px solid {border}; border-radius: 12px;
    padding: 0; font-size: 16px; font-weight: 700;
}
QPushButton[variant="remove"]:hover, QPushButton[variant="remove"]:pressed {
    background: {danger-soft}; border-color: {danger/40};
}

QPushButton#backLink {
    background: transparent; border: 1px solid transparent; border-radius: 12px; padding: 0;
}
QPushButton#backLink:hover, QPushButton#backLink:pressed { background: {primary-soft}; }
vorna--BrandLink { qproperty-dotColor: {accent}; }

QFrame[card="true"] {
    background: {surface}; border: 1px solid {border}; border-radius: 16px;
}
QFrame[card="true"][tone="accent"] { background: {accent-soft}; border: 1px solid {accent}; }
QFrame[card="true"][tone="current"] { background: {surface}; border: 2px solid {primary}; }
QFrame[tile="true"] { background: {background}; border: 1px solid {border}; border-radius: 12px; }
QFrame[depositLine="true"] { background: {accent-soft}; border: none; border-radius: 12px; }
QLabel[tone="accent"] { color: {accent-foreground}; }
QFrame[tint="primary"] {
    background: {primary-soft}; border: 1px solid {primary/25}; border-radius: 12px;
}
QFrame#formError {
    background: {danger-soft}; border: 1px solid {danger/40}; border-radius: 12px;
}
vorna--PageHeader[compact="true"] {
    background: {surface}; border: none; border-bottom: 1px solid {border};
}

QScrollArea { background: {background}; border: none; }
QScrollArea > QWidget > QWidget { background: {background}; }
QScrollArea#dialogBody, QWidget#dialogContent { background: transparent; }
QScrollArea#chatConversation, QWidget#chatContent, QScrollArea#scheduleScroll, QWidget#scheduleGrid {
    background: transparent;
}
QScrollArea#scheduleScroll::corner { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; }
QScrollBar::handle:vertical { background: {border}; border-radius: 4px; min-height: 40px; }
QScrollBar::handle:vertical:hover { background: {muted/60}; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; }
QScrollBar::handle:horizontal { background: {border}; border-radius: 4px; min-width: 40px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QLabel[textStyle="strong"] { font-size: 16px; font-weight: 700; }

QPlainTextEdit[textArea="true"] {
    background: {surface}; color: {foreground};
    border: 1px solid {border}; border-radius: 12px; padding: 11px 13px;
    font-size: 16px; font-weight: 500;
    selection-background-color: {primary-soft}; selection-color: {foreground};
}
QPlainTextEdit[textArea="true"]:focus { border: 2px solid {focus}; padding: 10px 12px; }
QPlainTextEdit[textArea="true"][invalid="true"] { border: 1px solid {danger}; }
QPlainTextEdit[textArea="true"][invalid="true"]:focus { border: 2px solid {danger}; padding: 10px 12px; }
QPlainTextEdit[textArea="true"]:disabled { background: {background}; color: {muted}; }

QLineEdit[iconRight="true"] { padding: 0 44px 0 13px; }
QLineEdit[iconRight="true"]:focus, QLineEdit[iconRight="true"][invalid="true"]:focus { padding: 0 43px 0 12px; }
QLineEdit[search="true"] { padding: 0 13px 0 8px; }
QLineEdit[search="true"]:focus { padding: 0 12px 0 7px; }

vorna--SelectBox, QDateEdit {
    background: {surface}; color: {foreground};
    border: 1px solid {border}; border-radius: 12px; padding: 0 44px 0 13px;
    font-size: 16px; font-weight: 500; min-height: 46px;
    selection-background-color: {primary-soft}; selection-color: {foreground};
}
vorna--SelectBox { padding: 0 0 0 13px; }
vorna--SelectBox:hover, QDateEdit:hover { border-color: {muted/60}; }
QDateEdit:focus { border: 2px solid {focus}; padding: 0 43px 0 12px; }
vorna--SelectBox:focus { border: 2px solid {focus}; padding: 0 0 0 12px; }
vorna--SelectBox[chosen="true"] { border: 2px solid {primary}; background: {primary-soft}; color: {primary}; padding: 0 0 0 12px; font-weight: 700; }
vorna--SelectBox[invalid="true"], QDateEdit[invalid="true"] { border: 1px solid {danger}; }
QDateEdit[invalid="true"]:focus { border: 2px solid {danger}; padding: 0 43px 0 12px; }
vorna--SelectBox[invalid="true"]:focus { border: 2px solid {danger}; padding: 0 0 0 12px; }
vorna--SelectBox:disabled, QDateEdit:disabled { background: {background}; color: {muted}; }
vorna--SelectBox::drop-down, QDateEdit::drop-down {
    subcontrol-origin: border; subcontrol-position: center right; width: 44px; border: none; background: transparent;
}
vorna--SelectBox::down-arrow, QDateEdit::down-arrow { image: none; width: 0; height: 0; }
vorna--SelectBox QAbstractItemView {
    background: {surface}; color: {foreground}; border: 1px solid {border}; padding: 4px;
    selection-background-color: {primary-soft}; selection-color: {foreground}; outline: none;
}
vorna--SelectBox QAbstractItemView::item { min-height: 36px; padding: 0 8px; border-radius: 8px; }
QDateEdit::up-button, QDateEdit::down-button { width: 0; height: 0; border: none; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surface}; border-bottom: 1px solid {border}; }
QCalendarWidget QToolButton {
    color: {foreground}; background: transparent; border: none; border-radius: 8px;
    font-size: 15px; font-weight: 700; padding: 6px 10px;
}
QCalendarWidget QToolButton:hover { background: {primary-soft}; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QSpinBox { background: {surface}; border: 1px solid {border}; border-radius: 8px; padding: 2px 6px; }
QCalendarWidget QAbstractItemView {
    background: {surface}; color: {foreground}; font-size: 14px; outline: none;
    selection-background-color: {primary}; selection-color: {primary-foreground};
}
QCalendarWidget QAbstractItemView:disabled { color: {muted/40}; }

QPushButton[variant="toggle"] {
    background: {surface}; color: {foreground}; border: 1px solid {border}; border-radius: 10px;
    padding: 0 4px; font-size: 15px; font-weight: 700;
}
QPushButton[variant="toggle"]:hover { background: {primary-soft}; }
QPushButton[variant="toggle"]:checked { background: {primary}; color: {primary-foreground}; border-color: {primary}; }
QPushButton[variant="toggle"]:checked:hover { background: {primary-hover}; border-color: {primary-hover}; }
QPushButton[variant="toggle"]:disabled { color: {muted/60}; }

QWidget#tabBar { background: {surface}; border: 1px solid {border}; border-radius: 14px; }
QPushButton[variant="tab"] {
    background: transparent; color: {muted}; border: none; border-radius: 10px;
    padding: 0 16px; font-size: 15px; font-weight: 700;
}
QPushButton[variant="tab"]:hover { background: {primary-soft}; color: {foreground}; }
QPushButton[variant="tab"]:checked { background: {primary}; color: {primary-foreground}; }

QFrame[expander="true"] { background: {surface}; border: 1px solid {border}; border-radius: 12px; }
QPushButton#expanderSummary {
    background: transparent; color: {foreground}; border: none; border-radius: 11px;
    font-size: 16px; font-weight: 700; text-align: left;
}
QPushButton#expanderSummary[tone="danger"] { color: {danger}; }
QPushButton#expanderSummary:hover { background: {primary-soft}; }
QPushButton#expanderSummary:disabled { color: {muted/60}; }
QPushButton#expanderSummary[tone="danger"]:hover { background: {danger-soft}; }

QFrame#statusLine[tone="primary"] { background: {primary-soft}; border: 1px solid {primary/25}; border-radius: 12px; }
QFrame#statusLine[tone="danger"] { background: {danger-soft}; border: 1px solid {danger/40}; border-radius: 12px; }

QPushButton#iconButton { background: transparent; border: none; border-radius: 10px; }
QPushButton#iconButton:hover, QPushButton#iconButton:pressed { background: {primary-soft}; }

QAbstractButton, QAbstractItemView { outline: none; }

QFrame[bubble="user"] { background: {primary}; border: none; border-radius: 16px; }
QFrame[bubble="user"] QLabel { color: {primary-foreground}; }
QFrame[bubble="model"] { background: {background}; border: 1px solid {border}; border-radius: 16px; }
QPushButton[variant="slot"] {
    background: {surface}; color: {primary}; border: 1px dashed {primary}; border-radius: 10px;
    padding: 0 8px; font-size: 14px; font-weight: 700;
}
QPushButton[variant="slot"]:hover, QPushButton[variant="slot"]:pressed { background: {primary-soft}; }
QLabel[cell="busy"] {
    background: {primary-soft}; color: {primary}; border: none; border-left: 4px solid {primary};
    border-radius: 6px; padding: 12px 8px 0 8px; font-size: 14px; font-weight: 700;
}
QLabel[cell="past"], QLabel[cell="closed"] {
    background: {background}; color: {muted}; border: 1px solid {border}; border-radius: 10px;
    padding: 12px 8px 0 8px; font-size: 13px; font-weight: 500;
}
QPushButton[variant="chip"] {
    background: {surface}; color: {primary}; border: 1px solid {primary/40}; border-radius: 18px;
    padding: 0 14px; font-size: 14px; font-weight: 700;
}
QPushButton[variant="chip"]:hover, QPushButton[variant="chip"]:pressed { background: {primary-soft}; }

vorna--FocusRing { qproperty-ringColor: {focus}; }
vorna--LoadingPlaceholder { qproperty-shapeColor: {border}; }
vorna--SubmitButton { qproperty-textColor: {primary-foreground}; }
vorna--SubmitButton[variant="secondary"] { qproperty-textColor: {foreground}; }
)QSS";

// Writes a colour at an opacity percent as CSS text. At 100 or above it is the #rrggbb name. Below
// that it is rgba with alpha scaled to 0..255: 40 % gives qRound(102.0) = 102, and 25 % gives
// qRound(63.75) = 64.
QString cssColor(const QColor &c, int percent)
{
    if (percent >= 100)
        return c.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(qRound(percent * 255.0 / 100.0));
}

// Builds the application palette from the same roles as the stylesheet, so style parts the
// stylesheet does not reach still draw in theme colours.
QPalette makePalette()
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, ColorRole theme) {
        // QPalette::All sets a colour for the active, inactive and disabled groups at once.
        p.setColor(QPalette::All, role, color(theme));
    };
    set(QPalette::Window, ColorRole::Background);
    set(QPalette::WindowText, ColorRole::Foreground);
    set(QPalette::Base, ColorRole::Surface);
    set(QPalette::AlternateBase, ColorRole::Background);
    set(QPalette::Text, ColorRole::Foreground);
    set(QPalette::Button, ColorRole::Surface);
    set(QPalette::ButtonText, ColorRole::Foreground);
    set(QPalette::BrightText, ColorRole::PrimaryForeground);
    set(QPalette::PlaceholderText, ColorRole::Muted);
    set(QPalette::Highlight, ColorRole::Primary);
    set(QPalette::HighlightedText, ColorRole::PrimaryForeground);
    set(QPalette::Link, ColorRole::Primary);
    set(QPalette::LinkVisited, ColorRole::Primary);
    set(QPalette::ToolTipBase, ColorRole::Foreground);
    set(QPalette::ToolTipText, ColorRole::Surface);
    // The base style derives bevels from these; keep them on the theme's own line colour.
    set(QPalette::Light, ColorRole::Surface);
    set(QPalette::Midlight, ColorRole::Border);
    set(QPalette::Mid, ColorRole::Border);
    set(QPalette::Dark, ColorRole::Border);
    set(QPalette::Shadow, ColorRole::Border);
    // This must follow the All-group calls; otherwise they would overwrite the disabled text
    // colours with Foreground.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color(ColorRole::Muted));
    return p;
}

} // namespace

QColor color(ColorRole role)
{
    // Each call builds a new, fully opaque QColor from the table.
    return QColor::fromRgb(entry(role).rgb);
}

QString roleName(ColorRole role)
{
    // The name returned is the same one written inside braces in the stylesheet template.
    return QString::fromLatin1(entry(role).name);
}

// Copies the template into out piece by piece. Text between tokens is kept unchanged, and each
// {role} or {role/NN} is replaced by that role's colour from cssColor.
QString styleSheet()
{
    // Group 1 is the role name (lower-case letters and hyphens) and the optional group 2 is the
    // digits after a slash. The regex is static, so it compiles once.
    static const QRegularExpression token(QStringLiteral(R"(\{([a-z-]+)(?:/(\d+))?\})"));
    const QString source = QString::fromLatin1(kStyleTemplate);
    QString out;
    // Reserving the source size is only a starting guess; replacements such as rgba(...) are
    // longer than their tokens, so out can still grow.
    out.reserve(source.size());
    qsizetype last = 0;
    for (auto it = token.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Appends the text between the previous token and this one; QStringView avoids copying
        // that slice first.
        out += QStringView(source).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // A token with no percent means full opacity. For example, {danger/40} gives the name
        // "danger" and percent 40, written as rgba with alpha 102.
        const int percent = m.captured(2).isEmpty() ? 100 : m.captured(2).toInt();
        bool found = false;
        // Searches the same table as entry, but by token name rather than by role.
        for (const RoleEntry &e : kRoles) {
            if (name == QLatin1String(e.name)) {
                out += cssColor(QColor::fromRgb(e.rgb), percent);
                found = true;
                break;
            }
        }
        // Every token names a role; a misspelt one is a programming error in the template.
        Q_ASSERT_X(found, "theme::styleSheet", qPrintable(name));
        // Q_ASSERT_X does nothing in release builds. There an unknown token is copied verbatim, so
        // the text around it stays intact.
        if (!found)
            out += m.captured(0);
        // last moves past the token, so the next copied slice starts just after it.
        last = m.capturedEnd();
    }
    // Copies whatever text follows the last token.
    out += QStringView(source).mid(last);
    return out;
}

QStringList registeredFontFamilies()
{
    // Returns a copy of the list; it is empty before install runs, or if no bundled font loaded.
    return fontFamilies();
}

void install(QApplication &app)
{
    QStringList &families = fontFamilies();
    // Cleared first, so a later install lists only the families found in that run.
    families.clear();
    for (const char *file : kFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        // A font file that fails to load is skipped; the application font then falls back through
        // its families list.
        if (id < 0)
            continue;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            // Each family is kept once, even when several weight files report the same family.
            if (!families.contains(family))
                families.append(family);
        }
    }

    // Fusion draws every control from the palette and the stylesheet alone, so the product
    // looks the same on every Windows version.
    // The focus ring is the only focus mark, so the style's own focus rectangle is left out.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(keyboard::withoutFocusFrame(fusion));
    app.setPalette(makePalette());

    QFont font;
    // The first family is tried first; the second is used only when the first is missing.
    font.setFamilies({QStringLiteral("Manrope"), QStringLiteral("Arial")});
    // A pixel size, so the base text matches the px font sizes the stylesheet uses.
    font.setPixelSize(kTextBase);
    font.setWeight(QFont::Medium);
    font.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(font);

    // The stylesheet is built once, here. Its font sizes and weights override the application font
    // for the widgets its rules match.
    app.setStyleSheet(styleSheet());
    a11y::install();
    keyboard::install(app);
    // Installed after the Enter filter so that it sees every key first (the last filter
    // installed runs first): a key pressed there decides whether moved focus shows its ring.
    FocusRing::install(app);
    installEditMenu(app);
    wheelguard::install(app);
}

// Sets a property that stylesheet selectors match on. Changing a dynamic property does not make Qt
// re-evaluate stylesheet selectors, so the widget is unpolished and polished again to pick up the
// matching rules, then repainted.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    // An equal value returns early and skips the repolish; for example, StatusLine::setTone with
    // the same tone twice repolishes only once.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Creates a label carrying the textStyle property, and the tone property when one is given, for
// the QLabel[textStyle=...] and [tone=...] rules to select on.
QLabel *makeLabel(const QString &text, const char *textStyle, QWidget *parent, const char *tone)
{
    auto *label = new QLabel(text, parent);
    label->setProperty(kTextStyle, QString::fromLatin1(textStyle));
    // A null tone leaves the property unset, so no tone rule matches and the label keeps the
    // default text colour.
    if (tone)
        label->setProperty(kTone, QString::fromLatin1(tone));
    // Plain text format, so data shown in the label is never interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace vorna::theme
