#pragma once
// The program's identity, as the window system, the installer and the Windows version
// resource (vorna.rc) show it.

class QApplication;

namespace vorna::app {

inline constexpr char kProductName[] = "Vorna";
inline constexpr char kVersion[] = "1.0.17";
inline constexpr char kIdentifier[] = "com.zorbatek.vorna";
inline constexpr char kPublisher[] = "Zorbatek";
inline constexpr char kDescription[] = "Vorna: agenda de citas para negocios de servicios";

// Names, version, identifier, locale (es-PA), theme and icon of the application. Call once,
// right after the application object is created.
void configure(QApplication &application);

} // namespace vorna::app
