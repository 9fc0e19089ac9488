#pragma once
// Shared by the booking page tests: a business of its own on the emulators with its booking
// page switched on, the real booking service pointed at them, the real window opened on
// /reservar/, and the waiting, clicking and typing the tests do over it.

#include "booking/assistantreply.h"
#include "booking/bookingdialog.h"
#include "booking/bookingtexts.h"
#include "booking/bookingpage.h"
#include "booking/chatpanel.h"
#include "booking/detailsform.h"
#include "booking/schedulepanel.h"
#include "domain/businesstime.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/businessops.h"
#include "testsupport/bookingservice.h"
#include "testsupport/seed.h"
#include "tests/ui/uitest.h"
#include "tests/waiting.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/routes.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/textarea.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace vorna::test {

inline QString missingEmulatorVariable()
{
    return missingEnvironmentVariable({"FIRESTORE_EMULATOR_HOST", "VORNA_PROJECT_ID"});
}

#define BOOKING_REQUIRE_EMULATORS()                                                                   \
    do {                                                                                              \
        if (const QString missing = vorna::test::missingEmulatorVariable(); !missing.isEmpty())       \
            QFAIL(qPrintable(QStringLiteral("%1 is not set: run the booking tests through scripts/test.sh") \
                                 .arg(missing)));                                                     \
    } while (false)

// Every day of the week from `start` to `end`.
inline QList<WeeklyHours> allWeek(const char *start = "09:00", const char *end = "17:00")
{
    QList<WeeklyHours> hours;
    for (int day = 0; day < 7; ++day)
        hours.append({day, QString::fromLatin1(start), QString::fromLatin1(end)});
    return hours;
}

inline const ServiceItem kCorte{QStringLiteral("corte001"), QStringLiteral("Corte"), 30, 700};
inline const ServiceItem kBarba{QStringLiteral("barba002"), QStringLiteral("Barba"), 15, 500};
inline const ServiceItem kCombo{QStringLiteral("combo003"), QStringLiteral("Corte y barba"), 45, 1200};

struct Shop {
    testsupport::Seeded seeded;
    QString slug;
    QString resource(const QString &name) const { return seeded.staff.value(name).id; }
};

// A business of its own with the given barbers (name, weekly hours) and front-desk bookings,
// its booking page switched on under a new slug with Corte, Barba and Corte y barba.
inline Shop openShop(const QList<QPair<QString, QList<WeeklyHours>>> &barbers,
                     const QList<testsupport::Booking> &bookings = {}, bool enabled = true)
{
    const Instant now = nowInstant();
    testsupport::Seed seed(testsupport::forgedOwner(), now);
    seed.business(QStringLiteral("Barbería Central"));
    for (const auto &barber : barbers)
        seed.staff(barber.first, barber.second);
    for (const testsupport::Booking &booking : bookings)
        seed.appointment(booking);
    Shop shop{seed.apply(), QStringLiteral("central-") + cloud::Firestore::newId().toLower().left(10)};
    const OpResult saved = saveBooking(*shop.seeded.owner.db, shop.seeded.owner.uid,
                                       {enabled, shop.slug, {kCorte, kBarba, kCombo}}, std::nullopt);
    if (!saved.ok)
        throw std::runtime_error("the test slug was refused");
    return shop;
}

// The real window on the booking page of `slug`, the service at `base`.
inline std::unique_ptr<MainWindow> openPage(const QString &base, const QString &slug, QSize size = {1280, 820})
{
    qputenv("NEXT_PUBLIC_VORNA_API", base.toUtf8());
    auto window = std::make_unique<MainWindow>(buildScreenRegistry());
    window->resize(size);
    window->show();
    window->router().reset(slug.isNull() ? routes::kBookingPage : routes::bookingPage(slug));
    return window;
}

inline booking::BookingPage *pageOf(MainWindow *window)
{
    return qobject_cast<booking::BookingPage *>(window->router().currentScreen());
}

// Waits until no day request is pending and the page has left "Cargando…".
inline bool settled(booking::BookingPage *page)
{
    return waitFor([page] { return page->pendingDays() == 0 && page->state() != booking::BookingPage::State::Loading; });
}

inline void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Moves the schedule to `day` with "‹" and "›".
inline void showDay(booking::BookingPage *page, const QString &day)
{
    for (int i = 0; i < 6 && page->shown() && page->shown()->day != day; ++i) {
        click(page->shown()->day < day ? page->schedule()->nextButton() : page->schedule()->previousButton());
        QVERIFY(settled(page));
    }
    QVERIFY(page->shown());
    QCOMPARE(page->shown()->day, day);
}

// The free cell of `barber` at `time` on `day` ("Ana, 9:00 a. m., libre").
inline QWidget *freeCell(QWidget *window, const QString &barber, const QString &day, const char *time)
{
    return findByAccessibleName(window, QStringLiteral("%1, %2, libre")
                                            .arg(barber, timeLabel(localTime(day, QString::fromLatin1(time)))));
}

inline ModalDialog *openDialog(QWidget *window)
{
    for (ModalDialog *d : window->findChildren<ModalDialog *>()) {
        if (d->isOpen())
            return d;
    }
    return nullptr;
}

inline booking::BookingDialogContent *dialogContent(QWidget *window)
{
    ModalDialog *dialog = openDialog(window);
    return dialog ? dialog->findChild<booking::BookingDialogContent *>() : nullptr;
}

// A customer nobody else in the business is: cédula 8-7NN-1NNN, celular 6NNN-NNNN.
inline booking::CustomerDetails customer(int n, const QString &name = QStringLiteral("María José Castillo"))
{
    return {name, QStringLiteral("8-7%1-1%2").arg(n % 100, 2, 10, QLatin1Char('0')).arg(n % 1000, 3, 10, QLatin1Char('0')),
            QStringLiteral("6%1-%2").arg(100 + n % 900).arg(4000 + n % 6000)};
}

// Types `text` into a line input: key presses for ASCII, the input method's way (an insertion
// as typed) for letters such as "ñ" that have no key of their own.
inline void typeInto(QLineEdit *input, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(input, c.toLatin1());
        else
            input->insert(QString(c));
    }
}

inline void fill(booking::DetailsForm *form, const booking::CustomerDetails &who)
{
    QVERIFY(form);
    const QList<QPair<Field *, QString>> fields{
        {form->nameField(), who.name}, {form->cedulaField(), who.cedula}, {form->phoneField(), who.phone}};
    for (const auto &[field, text] : fields) {
        field->input()->clear();
        typeInto(field->input(), text);
    }
}

inline QStringList visibleTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            out << label->text();
    }
    return out;
}

} // namespace vorna::test
