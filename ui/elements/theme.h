#pragma once
// The one light theme of the interface: colour roles, type scale, spacing and the application
// stylesheet built from them. Widgets pick their look through object names and the dynamic
// properties below; no widget carries a colour of its own.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QApplication;
class QLabel;
class QWidget;

namespace vorna::theme {

enum class ColorRole {
    Background,
    Foreground,
    Surface,
    Muted,
    Border,
    Primary,
    PrimaryHover,
    PrimaryForeground,
    PrimarySoft,
    Accent,
    AccentSoft,
    AccentForeground,
    Danger,
    DangerSoft,
    Focus,
};

QColor color(ColorRole role);
// The role's stylesheet name ("primary-hover").
QString roleName(ColorRole role);

// Type scale in logical pixels.
inline constexpr int kTextBase = 16;
inline constexpr int kTextSmall = 14;
inline constexpr int kTextCaption = 13;
inline constexpr int kTextScreenTitle = 28;
inline constexpr int kTextCardTitle = 18;

// Sizes shared by the building blocks.
inline constexpr int kControlHeight = 48;     // inputs and submit buttons
inline constexpr int kRadiusControl = 12;     // inputs and buttons
inline constexpr int kRadiusCard = 16;
inline constexpr int kFormMaxWidth = 720;     // forms and lists read best at most this wide

// Dynamic properties that select a look in the stylesheet.
inline constexpr char kTextStyle[] = "textStyle"; // "screenTitle", "heading", "cardTitle", "label", "small", "caption"
inline constexpr char kTone[] = "tone";           // "muted", "danger", "primary"
inline constexpr char kVariant[] = "variant";     // buttons: "primary", "secondary"
inline constexpr char kInvalid[] = "invalid";     // inputs with an error

// The application stylesheet, with every colour taken from the roles.
QString styleSheet();

// The font families registered from the compiled-in Manrope faces (empty if none could be
// registered, in which case the interface falls back to the system's sans-serif).
QStringList registeredFontFamilies();

// Registers the fonts, sets the application font, palette and stylesheet, and installs the
// accessibility roles, the keyboard focus ring and the Spanish menu of text inputs. Call once, after the application exists.
void install(QApplication &app);

// Sets a dynamic style property and re-applies the stylesheet to the widget, for properties
// that change after the widget was first shown.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

// A label with one of the type styles and, optionally, a tone.
QLabel *makeLabel(const QString &text, const char *textStyle, QWidget *parent = nullptr,
                  const char *tone = nullptr);

} // namespace vorna::theme
