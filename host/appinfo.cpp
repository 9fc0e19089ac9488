#include "host/appinfo.h"

#include "ui/elements/logomark.h"
#include "ui/elements/theme.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

namespace vorna::app {

void configure(QApplication &application)
{
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QApplication::setOrganizationName(QString::fromUtf8(kPublisher));
    QApplication::setOrganizationDomain(QStringLiteral("zorbatek.com"));
    // The identifier the window system groups the program's windows under.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kIdentifier));
    application.setProperty("description", QString::fromUtf8(kDescription));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Panama));
    // Qt's own texts (the save dialog's buttons, a text field's context menu) in Spanish too.
    auto *qtTexts = new QTranslator(&application);
    if (qtTexts->load(QStringLiteral(":/i18n/qtbase_es.qm")))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    QGuiApplication::setWindowIcon(logoIcon());
    theme::install(application);
}

} // namespace vorna::app
