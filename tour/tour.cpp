// Screenshot tour: renders every registered route in the real window, and a gallery of the
// shared screen elements, at 1280 x 820 and 390 x 844 into PNG files, for looking at; then
// the entry and workspace screens in their states worth looking at, with realistic data.
//
//   vorna_tour OUTPUT_FOLDER [gallery]

#include "host/appinfo.h"
#include "tour/kitgallery.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "tour/appointmenttour.h"
#include "tour/bookingtour.h"
#include "tour/settingstour.h"
#include "tour/daytoolstour.h"
#include "tour/weektour.h"
#include "tour/stafftour.h"
#include "tour/summarytour.h"
#include "tour/customertour.h"
#include "tour/daybybarbertour.h"
#include "tour/entrytour.h"
#include "tour/workspacetour.h"
#include "ui/elements/brandlink.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/field.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/icons.h"
#include "ui/elements/loadingplaceholder.h"
#include "ui/elements/logomark.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/routes.h"
#include "ui/elements/routelink.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/views.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace vorna;

namespace {

// The width and height of a viewport in pixels.
struct Size {
    int width;
    int height;
};
// Desktop size first, then phone size. Both the gallery and the route loops render each of them.
constexpr Size kSizes[] = {{1280, 820}, {390, 844}};

// Spins the event loop for ms milliseconds, with each processEvents call capped at 20 ms. That
// gives layouts, repaints and timers time to run before a grab.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The file is <folder>/<name>.png. A line with "wrote" or "FAILED" is printed either way, and the
// result is returned so callers can AND it into their overall status.
bool save(QWidget *widget, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The title label goes in first. Callers then append their rows through frame->layout().
QFrame *card(const QString &title, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(theme::makeLabel(title, "cardTitle", frame));
    return frame;
}

// page owns every gallery widget. focusField and focusButton are children of it that receive focus
// between the two screenshots.
struct Gallery {
    QWidget *page = nullptr;
    Field *focusField = nullptr;
    QWidget *focusButton = nullptr;
};

// page has no parent, so the caller owns it and must delete it (renderGallery does).
Gallery buildGallery()
{
    Gallery g;
    g.page = new QWidget;
    g.page->setObjectName(QStringLiteral("gallery"));
    auto *outer = new QVBoxLayout(g.page);
    outer->setContentsMargins(0, 0, 0, 24);
    outer->setSpacing(0);

    outer->addWidget(new PageHeader(routes::kAgenda, QStringLiteral("Elementos de pantalla")));

    auto *body = new QWidget(g.page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(12);
    // Side and top padding follow the width class, so the phone render gets the phone padding.
    Breakpoints::follow(body, [column](WidthClass c) {
        const int pad = screenPadding(c);
        column->setContentsMargins(pad, pad, pad, 0);
    });
    outer->addWidget(body);

    // Brand and mark.
    auto *brand = card(QStringLiteral("Marca"), body);
    auto *brandRow = new QHBoxLayout;
    brandRow->setSpacing(16);
    brandRow->addWidget(new BrandLink(brand));
    // The same mark at three sizes in one row, for comparing them.
    for (int size : {32, 36, 72})
        brandRow->addWidget(new LogoMark(size, QStringLiteral("Vorna"), brand), 0, Qt::AlignVCenter);
    brandRow->addStretch(1);
    // addItem, because brandRow is a layout and not a widget.
    brand->layout()->addItem(brandRow);
    column->addWidget(brand);

    // A form with every field state.
    auto *formCard = card(QStringLiteral("Formulario"), body);
    auto *form = new Form(formCard);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(16);
    formLayout->addWidget(new FormError(QStringLiteral("No pudimos guardar la cita. Revisa tu conexión e intenta de nuevo."), form));
    auto *name = new Field(QStringLiteral("nombre"), QStringLiteral("Nombre completo"), form);
    name->setText(QStringLiteral("María José Castillo de Sánchez"));
    auto *cedula = new Field(QStringLiteral("cedula"), QStringLiteral("Cédula"), form);
    cedula->setPlaceholder(QStringLiteral("8-123-4567"));
    cedula->setHint(QStringLiteral("Con guiones, como aparece en la cédula."));
    auto *celular = new Field(QStringLiteral("celular"), QStringLiteral("Celular"), form);
    celular->setType(FieldType::Phone);
    celular->setText(QStringLiteral("6123"));
    celular->setHint(QStringLiteral("Ocho dígitos, empieza con 6."));
    celular->setError(QStringLiteral("Escribe un celular de Panamá: ocho dígitos que empiezan con 6."));
    auto *correo = new Field(QStringLiteral("correo"), QStringLiteral("Correo electrónico"), form);
    correo->setType(FieldType::Email);
    correo->setPlaceholder(QStringLiteral("tu@correo.com"));
    // The empty email field is the one focused for the first screenshot.
    g.focusField = correo;
    for (Field *f : {name, cedula, celular, correo})
        formLayout->addWidget(f);
    auto *save = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"), ButtonVariant::Primary, form);
    formLayout->addWidget(save);
    g.focusButton = save;
    // Each button variant appears twice, idle and pending, so both states land in the same image.
    auto *pending = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"), ButtonVariant::Primary, form);
    pending->setPending(true);
    formLayout->addWidget(pending);
    auto *secondary = new SubmitButton(QStringLiteral("Cancelar la cita"), QStringLiteral("Cancelando…"), ButtonVariant::Secondary, form);
    formLayout->addWidget(secondary);
    auto *secondaryPending = new SubmitButton(QStringLiteral("Cancelar la cita"), QStringLiteral("Cancelando…"), ButtonVariant::Secondary, form);
    secondaryPending->setPending(true);
    formLayout->addWidget(secondaryPending);
    formCard->layout()->addWidget(form);
    // Caps the form card at the theme's form width, so on desktop the card does not stretch across
    // the page.
    formCard->setMaximumWidth(theme::kFormMaxWidth);
    column->addWidget(formCard);

    // Links and icons.
    auto *links = card(QStringLiteral("Enlaces e íconos"), body);
    // A QBoxLayout instead of a QHBoxLayout, because only a QBoxLayout can switch direction in the
    // callback below.
    auto *linkRow = new QBoxLayout(QBoxLayout::LeftToRight);
    linkRow->setSpacing(12);
    // Three links do not fit side by side on a phone: they stack there.
    Breakpoints::follow(links, [linkRow](WidthClass c) {
        linkRow->setDirection(c == WidthClass::Phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    });
    linkRow->addWidget(new RouteLink(QStringLiteral("Crea tu cuenta"), routes::kSignUp, LinkStyle::PrimaryButton, links));
    linkRow->addWidget(new RouteLink(QStringLiteral("Ingresar"), routes::kSignIn, LinkStyle::SecondaryButton, links));
    linkRow->addWidget(new RouteLink(QStringLiteral("Ir al inicio"), routes::kWorkspace, LinkStyle::Text, links));
    linkRow->addStretch(1);
    links->layout()->addItem(linkRow);
    auto *iconRow = new QHBoxLayout;
    iconRow->setSpacing(20);
    for (const IconShape &shape : {icons::calendar(), icons::people(), icons::sliders(), icons::plus(),
                                   icons::chevronLeft(), icons::fallback()})
        iconRow->addWidget(new IconView(shape, 24, links));
    auto *primaryIcon = new IconView(icons::calendar(), 24, links);
    primaryIcon->setColor(theme::color(theme::ColorRole::Primary));
    iconRow->addWidget(primaryIcon);
    iconRow->addStretch(1);
    links->layout()->addItem(iconRow);
    column->addWidget(links);

    // Whole-area views.
    auto *errorCard = card(QStringLiteral("Vista de error"), body);
    errorCard->layout()->addWidget(new ErrorView(QString(), errorCard));
    // A vertical policy of Maximum keeps the error and not-found cards from taking the column's
    // spare height.
    errorCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(errorCard);
    auto *notFoundCard = card(QStringLiteral("Registro inexistente"), body);
    notFoundCard->layout()->addWidget(new NotFoundView(notFoundCard));
    notFoundCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(notFoundCard);
    auto *loadingCard = card(QStringLiteral("Cargando"), body);
    auto *placeholder = new LoadingPlaceholder(loadingCard);
    // Pins the placeholder to its own preferred height so the card keeps it.
    placeholder->setMinimumHeight(placeholder->sizeHint().height());
    loadingCard->layout()->addWidget(placeholder);
    column->addWidget(loadingCard);
    // The trailing stretch keeps the cards packed at the top when the page is taller than its
    // content.
    column->addStretch(1);
    return g;
}

// The page is shown and made the active window so focus rings are drawn. After 50 ms it grows to
// the content's height for the given width, or to the viewport height if that is larger. For
// example, at 390 wide the page becomes as tall as the stacked cards need, so one PNG holds the
// whole gallery. Focusing with Qt::TabFocusReason shows the keyboard focus style. The second
// screenshot moves that focus to the idle primary button.
void renderGallery(const QString &folder, const Size &size, bool &ok)
{
    Gallery g = buildGallery();
    g.page->resize(size.width, size.height);
    g.page->show();
    g.page->activateWindow();
    QApplication::setActiveWindow(g.page);
    settle(50);
    const int height = qMax(size.height, g.page->layout()->totalHeightForWidth(size.width));
    g.page->resize(size.width, height);
    g.focusField->input()->setFocus(Qt::TabFocusReason);
    settle(200);
    const QString suffix = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
    ok &= save(g.page, folder, QStringLiteral("elements-") + suffix);
    g.focusButton->setFocus(Qt::TabFocusReason);
    settle(100);
    ok &= save(g.page, folder, QStringLiteral("elements-button-focus-") + suffix);
    delete g.page;
}

// Turns a route into part of a file name: "/agenda/semana" becomes "agenda-semana". A route made
// only of slashes, or an empty one, becomes "inicio".
QString routeFileName(const QString &route)
{
    QString name = route;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("inicio") : name;
}

} // namespace


// A single argument runs the whole tour. A second argument picks the kit gallery or one scene; any
// other argument count, or an unknown name, prints the usage line and exits with 2.
int main(int argc, char *argv[])
{
    // "gallery" as a second argument renders only the element gallery (no emulators needed);
    // "agenda", "cita", "ajustes", "dia", "barberos", "clientes", "reservar", "resumen" or "porbarbero" only the
    // scenes of that screen.
    const bool galleryOnly = argc == 3 && qstrcmp(argv[2], "gallery") == 0;
    using Scene = bool (*)(const QString &, const QList<QSize> &, const TourWindowFactory &);
    const QMap<QString, Scene> scenes{{QStringLiteral("agenda"), &renderWorkspaceTour},
                                      {QStringLiteral("cita"), &renderAppointmentTour},
                                      {QStringLiteral("ajustes"), &renderSettingsTour},
                                      {QStringLiteral("dia"), &renderDayToolsTour},
                                      {QStringLiteral("semana"), &renderWeekTour},
                                      {QStringLiteral("barberos"), &renderStaffTour},
                                      {QStringLiteral("clientes"), &renderCustomerTour},
                                      {QStringLiteral("reservar"), &renderBookingTour},
                                      {QStringLiteral("resumen"), &renderSummaryTour},
                                      {QStringLiteral("porbarbero"), &renderDayByBarberTour}};
    // QMap::value returns a null function pointer for an unknown name, and the check below treats
    // that as a usage error.
    const Scene only = argc == 3 ? scenes.value(QString::fromLocal8Bit(argv[2])) : nullptr;
    if (argc != 2 && !galleryOnly && !only) {
        std::fprintf(stderr, "uso: vorna_tour CARPETA [gallery|agenda|cita|ajustes|dia|barberos|clientes|reservar|resumen|porbarbero]\n");
        return 2;
    }
    // Uses the offscreen platform unless the caller chose one, so the tour runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::configure(application);
    // What the program keeps on this computer (the agenda's layout) stays inside the tour.
    QTemporaryDir settings;
    // Points user-scope settings at a temporary directory before any window is made, so the
    // windows read and write there and not the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder and any missing parents. Existing files with the same names are
    // overwritten by later saves.
    QDir().mkpath(folder);

    QList<QSize> sizes;
    for (const Size &size : kSizes)
        sizes.append(QSize(size.width, size.height));
    // The gallery mode runs renderKitGallery alone and skips the element gallery built in this
    // file.
    if (galleryOnly)
        return renderKitGallery(folder, sizes) ? 0 : 1;

    // Builds a fresh registry on each call, lets the scene adjust it, and gives it to a new
    // MainWindow. The window is returned unshown and the caller owns it.
    const TourWindowFactory makeWindow = [](const std::function<void(ScreenRegistry &)> &adjust) -> QWidget * {
        ScreenRegistry registry = buildScreenRegistry();
        if (adjust)
            adjust(registry);
        return new MainWindow(std::move(registry));
    };
    if (only)
        return only(folder, sizes, makeWindow) ? 0 : 1;

    // Each step ANDs its result into ok. A failure does not stop the later steps; it only makes
    // the exit code 1.
    bool ok = true;
    for (const Size &size : kSizes)
        renderGallery(folder, size, ok);

    // One MainWindow per route and size, created on the stack and destroyed at the end of each
    // iteration. Each window is reset to its route and given 400 ms to settle before the grab.
    // Files are named route-<name>-<w>x<h>.
    const QStringList routes = buildScreenRegistry().routes();
    for (const Size &size : kSizes) {
        for (const QString &route : routes) {
            MainWindow window(buildScreenRegistry());
            window.resize(size.width, size.height);
            window.show();
            window.router().reset(route);
            settle(400);
            ok &= save(&window, folder,
                       QStringLiteral("route-%1-%2x%3").arg(routeFileName(route)).arg(size.width).arg(size.height));
        }
    }

    // The scenes run in this fixed order, all with the same window factory. A scene skipped for
    // lack of emulators returns true and does not fail the run.
    ok &= renderKitGallery(folder, sizes);
    ok &= renderEntryTour(folder, sizes, makeWindow);
    ok &= renderWorkspaceTour(folder, sizes, makeWindow);
    ok &= renderAppointmentTour(folder, sizes, makeWindow);
    ok &= renderSettingsTour(folder, sizes, makeWindow);
    ok &= renderDayToolsTour(folder, sizes, makeWindow);
    ok &= renderWeekTour(folder, sizes, makeWindow);
    ok &= renderStaffTour(folder, sizes, makeWindow);
    ok &= renderCustomerTour(folder, sizes, makeWindow);
    ok &= renderBookingTour(folder, sizes, makeWindow);
    ok &= renderSummaryTour(folder, sizes, makeWindow);
    ok &= renderDayByBarberTour(folder, sizes, makeWindow);
    return ok ? 0 : 1;
}
