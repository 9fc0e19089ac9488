// The shared screen elements: fields and their message line, the submit button's pending
// states, the form-level error, the whole-area views, the logo's accessibility, the header's
// breakpoint, the focus ring and the theme actually reaching the pixels.

#include "store/runtime.h"
#include "tests/testmain.h"
#include "ui/elements/editmenu.h"
#include "ui/elements/field.h"
#include "ui/elements/focusring.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/logomark.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/views.h"
#include "ui/elements/wraplabel.h"
#include "uitest.h"
#include "ui/elements/services.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace vorna;
using vorna::test::findByAccessibleName;
using vorna::test::findByText;

namespace {

// What the probe form keeps of its fields: the address.
struct ProbeFields {};
// The submitted form data is read by field name, "correo", not by label.
struct ProbeValues {
    QString email;
    static ProbeValues fromForm(const FormData &form) { return {formText(form, QStringLiteral("correo"))}; }
};
using ProbeResult = FormResult<ProbeFields, ProbeValues>;

// A form whose action blocks until the test lets it answer, so "while submitting" can be seen.
struct BlockedForm {
    QWidget window;
    // Parented to the window, which deletes it. The window must be declared first so it exists
    // when the form is made.
    Form *form = new Form(&window);
    // Starts with no permits, so the action blocks in acquire until the test calls release.
    QSemaphore release;
    // What the apply callback received, in order: the error if there was one, otherwise the
    // submitted address.
    QStringList applied;

    BlockedForm()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(form);
        // The form gets a layout of its own so the cases can add fields through form->layout().
        new QVBoxLayout(form);
        form->setAction<ProbeResult>(
            QStringLiteral("probe"), QStringLiteral("fallo"),
            [this](const FormData &data) {
                release.acquire();
                ProbeResult result;
                result.values = ProbeValues::fromForm(data);
                return result;
            },
            nullptr, [this](const ProbeResult &result) { applied.append(result.error.value_or(result.values.email)); });
    }
    // Releasing 100 permits unblocks an action still waiting even when the case never released it.
    // Waiting for ioPool afterwards keeps that action from touching this object after it is gone.
    ~BlockedForm() { release.release(100); ioPool().waitForDone(); }
};

// Reads the widget as rendered, so the checks see what the stylesheet actually painted.
QColor pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

class ElementsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::installTheme(); }

    void fieldMessageLine_data();
    void fieldMessageLine();
    void fieldsSubmitByNameOnEnter();
    void submitButtonPending_data();
    void submitButtonPending();
    void formError_data();
    void formError();
    void errorAndNotFoundViews();
    void logoMarkAccessibility();
    void pageHeaderBackLinkAndBreakpoint();
    void focusRingOnlyFromKeyboard_data();
    void focusRingOnlyFromKeyboard();
    void themeReachesThePixels();
    void editMenuIsSpanish_data();
    void editMenuIsSpanish();
    void wrapLabelLineLimit();
    void wrapLabelMeasuresFollowChanges();
};

void ElementsTest::fieldMessageLine_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("messageId");     // empty: no message line
    QTest::addColumn<QString>("messageText");

    // Each row sets an error and a hint and gives the one message expected on screen, with its
    // object name ("celular-error" or "celular-hint").
    const QString error = QStringLiteral("Escribe un celular de Panamá.");
    const QString hint = QStringLiteral("Ocho dígitos.");
    QTest::newRow("neither") << QString() << QString() << QString() << QString();
    QTest::newRow("hint only") << QString() << hint << "celular-hint" << hint;
    QTest::newRow("error only") << error << QString() << "celular-error" << error;
    QTest::newRow("error and hint show only the error") << error << hint << "celular-error" << error;
}

void ElementsTest::fieldMessageLine()
{
    QFETCH(QString, error);
    QFETCH(QString, hint);
    QFETCH(QString, messageId);
    QFETCH(QString, messageText);

    QWidget window;
    auto *field = new Field(QStringLiteral("celular"), QStringLiteral("Celular"), &window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(field);
    field->setHint(hint);
    field->setError(error);
    window.show();

    QLineEdit *input = field->input();
    QCOMPARE(input->objectName(), QStringLiteral("celular"));
    QCOMPARE(findByAccessibleName(&window, QStringLiteral("Celular"), QAccessible::EditableText), input);
    // The "invalid" property is true exactly when an error is set.
    QCOMPARE(input->property("invalid").toBool(), !error.isEmpty());

    // Only one message is on screen, and the input is described by exactly that one.
    QCOMPARE(input->accessibleDescription(), messageText);
    if (messageId.isEmpty()) {
        QVERIFY(!field->message());
    } else {
        QVERIFY(field->message());
        QCOMPARE(field->message()->objectName(), messageId);
        QCOMPARE(field->message()->text(), messageText);
        QVERIFY(field->message()->isVisible());
    }
    // With both set, the hint is not on screen at all, not merely covered.
    if (!hint.isEmpty() && !error.isEmpty())
        QVERIFY(!findByText(&window, hint));

    // The warning sign belongs to errors only and is not read out.
    QWidget *warning = findByText(&window, QStringLiteral("⚠"));
    QCOMPARE(warning != nullptr, !error.isEmpty());
    if (warning)
        QVERIFY(a11y::isHidden(warning));

    // Taking the error away brings the hint (or nothing) back.
    field->setError(QString());
    QCOMPARE(input->property("invalid").toBool(), false);
    // Without the error, the hint returns as the description; in the "neither" row both are empty.
    QCOMPARE(input->accessibleDescription(), hint);
    QVERIFY(!findByText(&window, QStringLiteral("⚠")));
}

void ElementsTest::fieldsSubmitByNameOnEnter()
{
    // The blocked form keeps the submission running, so a second Enter can be observed while it is
    // in progress.
    BlockedForm f;
    auto *email = new Field(QStringLiteral("correo"), QStringLiteral("Correo electrónico"), f.form);
    auto *password = new Field(QStringLiteral("clave"), QStringLiteral("Contraseña"), f.form);
    password->setType(FieldType::Password);
    f.form->layout()->addWidget(email);
    f.form->layout()->addWidget(password);
    f.window.show();
    QSignalSpy submitted(f.form, &Form::submitted);

    QTest::keyClicks(email->input(), QStringLiteral("ana@barberia.pa"));
    QTest::keyClicks(password->input(), QStringLiteral("secreta1"));
    // Return in the last field submits the whole form.
    QTest::keyClick(password->input(), Qt::Key_Return);

    QCOMPARE(submitted.size(), 1);
    // The data is keyed by field names ("correo", "clave"), not by labels.
    const FormData data = submitted.at(0).at(0).value<FormData>();
    QCOMPARE(data.value(QStringLiteral("correo")).toString(), QStringLiteral("ana@barberia.pa"));
    QCOMPARE(data.value(QStringLiteral("clave")).toString(), QStringLiteral("secreta1"));
    // Still submitting, because the action waits on the semaphore.
    QVERIFY(f.form->isSubmitting());

    // A second Enter while the first submission runs does not submit again.
    QTest::keyClick(email->input(), Qt::Key_Enter);
    QCOMPARE(submitted.size(), 1);

    // One permit lets the action finish. Since it sets no error, apply receives the address.
    f.release.release();
    QTRY_COMPARE(f.applied, QStringList{QStringLiteral("ana@barberia.pa")});
    QVERIFY(!f.form->isSubmitting());
}

void ElementsTest::submitButtonPending_data()
{
    QTest::addColumn<int>("flag");          // -1: not given, 0: false, 1: true
    QTest::addColumn<bool>("pendingBefore"); // before the form submits
    QTest::addColumn<bool>("pendingDuring"); // while it submits

    // With no flag the button follows the form's submitting state; an explicit flag overrides it
    // in both directions.
    QTest::newRow("no flag follows the form") << -1 << false << true;
    QTest::newRow("explicit false stays enabled while submitting") << 0 << false << false;
    QTest::newRow("explicit true is pending throughout") << 1 << true << true;
}

void ElementsTest::submitButtonPending()
{
    QFETCH(int, flag);
    QFETCH(bool, pendingBefore);
    QFETCH(bool, pendingDuring);

    BlockedForm f;
    auto *button = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"),
                                    ButtonVariant::Primary, f.form);
    f.form->layout()->addWidget(button);
    if (flag >= 0)
        button->setPending(flag == 1);
    f.window.show();

    // Pending means disabled, showing the pending text, a wait cursor and a disabled state for
    // accessibility; not pending means the opposite of each.
    const auto check = [button](bool pending) {
        QCOMPARE(button->isPending(), pending);
        QCOMPARE(button->isEnabled(), !pending);
        QCOMPARE(button->text(), pending ? QStringLiteral("Guardando…") : QStringLiteral("Guardar cita"));
        QCOMPARE(button->cursor().shape(), pending ? Qt::WaitCursor : Qt::PointingHandCursor);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(bool(iface->state().disabled), pending);
    };
    check(pendingBefore);

    // Submits directly, without any field; the action blocks, so the form stays submitting.
    f.form->submit();
    QVERIFY(f.form->isSubmitting());
    check(pendingDuring);

    f.release.release();
    QTRY_VERIFY(!f.form->isSubmitting());
    // After release the button returns to its state from before the submission.
    check(pendingBefore);
}

void ElementsTest::formError_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("empty renders nothing") << QString();
    QTest::newRow("message is an alert") << QStringLiteral("Correo o contraseña incorrectos.");
}

void ElementsTest::formError()
{
    QFETCH(QString, message);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *error = new FormError(message, &window);
    layout->addWidget(error);
    window.show();

    // An empty message hides the block and takes no height, so the layout's height hint is just
    // its top and bottom margins.
    if (message.isEmpty()) {
        QVERIFY(!error->isVisible());
        QVERIFY(!layout->itemAt(0)->widget()->isVisible());
        QCOMPARE(layout->sizeHint().height(), layout->contentsMargins().top() + layout->contentsMargins().bottom());
    } else {
        QVERIFY(error->isVisible());
        QCOMPARE(a11y::role(error), QAccessible::AlertMessage);
        QCOMPARE(a11y::name(error), message);
        QVERIFY(findByText(&window, message));
    }

    // Clearing any message takes the block away again.
    error->setMessage(QString());
    QVERIFY(!error->isVisible());
}

void ElementsTest::errorAndNotFoundViews()
{
    // Without an argument the view shows a default heading and message.
    ErrorView error;
    error.show();
    QVERIFY(findByText(&error, QStringLiteral("Algo salió mal")));
    QWidget *message = findByText(&error, QStringLiteral(
        "No pudimos cargar estos datos. Revisa tu conexión y vuelve a intentar."));
    QVERIFY(message);
    QCOMPARE(a11y::role(message), QAccessible::AlertMessage);
    QCOMPARE(message->property("tone").toString(), QStringLiteral("muted"));

    ErrorView custom(QStringLiteral("No pudimos cargar la agenda."));
    custom.show();
    QVERIFY(findByText(&custom, QStringLiteral("No pudimos cargar la agenda.")));

    NotFoundView notFound;
    notFound.show();
    QWidget *heading = findByText(&notFound, QStringLiteral("No encontramos esta página"));
    QVERIFY(heading);
    QCOMPARE(a11y::role(heading), QAccessible::Heading);
    QVERIFY(findByText(&notFound, QStringLiteral("Puede que el enlace esté mal escrito o que ya no exista.")));
    // No way out is offered from here: the screen around it has its own navigation.
    QVERIFY(notFound.findChildren<QAbstractButton *>().isEmpty());
}

void ElementsTest::logoMarkAccessibility()
{
    // Given a size of 72 the mark is 72x72 and takes the name for accessibility.
    LogoMark labelled(72, QStringLiteral("Vorna"));
    labelled.show();
    QCOMPARE(labelled.size(), QSize(72, 72));
    QCOMPARE(a11y::role(&labelled), QAccessible::Graphic);
    QCOMPARE(a11y::name(&labelled), QStringLiteral("Vorna"));
    QVERIFY(!a11y::isHidden(&labelled));

    // Without arguments it is 32x32 and decorative, hidden from accessibility.
    LogoMark decorative;
    decorative.show();
    QCOMPARE(decorative.size(), QSize(32, 32));
    QVERIFY(a11y::isHidden(&decorative));

    // The drawing itself: tile, page and dot in their colours.
    const QImage image = logoImage(120);
    QCOMPARE(image.pixelColor(5, 60), QColor(0x0F766E));
    QCOMPARE(image.pixelColor(60, 90), QColor(0xFFFFFF));
    QCOMPARE(image.pixelColor(86, 86), QColor(0xF5B83D));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void ElementsTest::pageHeaderBackLinkAndBreakpoint()
{
    QStringList routes;
    // Collects the routes the back link asks for; it is reset at the end so it does not carry into
    // other cases.
    setNavigator([&routes](const QString &route) { routes.append(route); });

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *header = new PageHeader(QStringLiteral("/app/clientes/"), QStringLiteral("María José Castillo de Sánchez"),
                                  QStringLiteral("Volver a clientes"), &window);
    layout->addWidget(header);
    layout->addStretch(1);
    // 767 is one pixel under the 768 breakpoint.
    window.resize(767, 600);
    window.show();

    auto *back = qobject_cast<QAbstractButton *>(findByAccessibleName(&window, QStringLiteral("Volver a clientes")));
    QVERIFY(back);
    QCOMPARE(a11y::role(back), QAccessible::Link);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(routes, QStringList{QStringLiteral("/app/clientes/")});

    QWidget *title = findByText(&window, QStringLiteral("María José Castillo de Sánchez"));
    QCOMPARE(a11y::role(title), QAccessible::Heading);
    QCOMPARE(PageHeader::defaultBackLabel(), QStringLiteral("Volver a la agenda"));

    // Narrow: a bar with the surface colour and a bottom border. From 768: neither.
    const QColor surface = theme::color(theme::ColorRole::Surface);
    const QColor border = theme::color(theme::ColorRole::Border);
    QCOMPARE(header->property("compact").toBool(), true);
    // The header's top row shows the surface colour and its last row the border.
    QCOMPARE(pixel(header, QPoint(header->width() / 2, 2)), surface);
    QCOMPARE(pixel(header, QPoint(header->width() / 2, header->height() - 1)), border);

    window.resize(768, 600);
    QTRY_COMPARE(header->property("compact").toBool(), false);
    // bottomLeft() is the header's own last row, so finding the background there shows neither
    // border nor bar.
    QCOMPARE(pixel(&window, header->geometry().bottomLeft() + QPoint(header->width() / 2, 0)),
             theme::color(theme::ColorRole::Background));
    setNavigator({});
}

void ElementsTest::focusRingOnlyFromKeyboard_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("ring");
    QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("shift tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("mouse click") << int(Qt::MouseFocusReason) << false;
}

void ElementsTest::focusRingOnlyFromKeyboard()
{
    QFETCH(int, reason);
    QFETCH(bool, ring);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new Field(QStringLiteral("nombre"), QStringLiteral("Nombre"), &window);
    auto *button = new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"));
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    // The window must be active for focus changes, and their reasons, to take effect.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    field->input()->setFocus(Qt::TabFocusReason);
    QCOMPARE(FocusRing::currentTarget(), nullptr);   // inputs show focus with their own border
    // Only the reason differs between rows: Tab and Shift+Tab show the ring, a mouse click does
    // not.
    button->setFocus(Qt::FocusReason(reason));
    QTRY_VERIFY(button->hasFocus());
    QCOMPARE(FocusRing::currentTarget(), ring ? button : nullptr);

    // The ring goes with the focus.
    field->input()->setFocus(Qt::TabFocusReason);
    // Moving focus to an input removes the ring from the button.
    QCOMPARE(FocusRing::currentTarget(), nullptr);
}

void ElementsTest::themeReachesThePixels()
{
    // Every colour token of the stylesheet names a role.
    QVERIFY(!theme::styleSheet().contains(QRegularExpression(QStringLiteral(R"(\{[a-z-]+(/\d+)?\})"))));

    // The compiled-in Manrope is the application's font.
    QVERIFY(theme::registeredFontFamilies().contains(QStringLiteral("Manrope")));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Manrope"));
    // The application font is set in pixels, 16 of them.
    QCOMPARE(QApplication::font().pixelSize(), 16);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *primary = new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"), ButtonVariant::Primary);
    auto *secondary = new SubmitButton(QStringLiteral("Cancelar"), QStringLiteral("Cancelando…"), ButtonVariant::Secondary);
    auto *field = new Field(QStringLiteral("nombre"), QStringLiteral("Nombre"));
    layout->addWidget(primary);
    layout->addWidget(secondary);
    layout->addWidget(field);
    window.resize(400, 300);
    window.show();

    // Inputs may be taller than the control height, but buttons are exactly that height.
    QCOMPARE(primary->height(), theme::kControlHeight);
    QVERIFY(field->input()->height() >= theme::kControlHeight);
    QCOMPARE(pixel(primary, QPoint(12, primary->height() / 2)), theme::color(theme::ColorRole::Primary));
    QCOMPARE(pixel(secondary, QPoint(12, secondary->height() / 2)), theme::color(theme::ColorRole::Surface));
    QCOMPARE(pixel(secondary, QPoint(secondary->width() / 2, 0)), theme::color(theme::ColorRole::Border));
    QCOMPARE(pixel(&window, QPoint(2, 2)), theme::color(theme::ColorRole::Background));
    // Field labels render in DemiBold.
    QCOMPARE(QFontInfo(findByText(&window, QStringLiteral("Nombre"))->font()).weight(), int(QFont::DemiBold));
}

void ElementsTest::editMenuIsSpanish_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("selected text") << false << QStringList{"Cortar", "Copiar", "Eliminar", "Seleccionar todo"};
    QTest::newRow("selected password is never copied") << true << QStringList{"Eliminar", "Seleccionar todo"};
}

void ElementsTest::editMenuIsSpanish()
{
    QFETCH(bool, password);
    QFETCH(QStringList, enabled);

    // Clears the clipboard so "Pegar" is disabled in both rows, whatever an earlier case left
    // there.
    QGuiApplication::clipboard()->clear();
    Field field(QStringLiteral("clave"), QStringLiteral("Contraseña"));
    if (password)
        field.setType(FieldType::Password);
    field.setText(QStringLiteral("secreta1"));
    // Everything is selected, so the actions that need a selection have one.
    field.input()->selectAll();

    std::unique_ptr<QMenu> menu(makeEditMenu(field.input()));
    QStringList all;
    QStringList on;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        all.append(action->text());
        if (action->isEnabled())
            on.append(action->text());
    }
    // The full list and its order are the same for every field; only which entries are enabled
    // differs.
    QCOMPARE(all, (QStringList{"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar", "Eliminar", "Seleccionar todo"}));
    QCOMPARE(on, enabled);
}

void ElementsTest::wrapLabelLineLimit()
{
    // A customer's name far longer than the line it gets.
    WrapLabel label(QStringLiteral("María Fernanda de los Ángeles Castillo Villarreal de Obaldía"));
    label.ensurePolished();
    const QMargins m = label.contentsMargins();
    const qreal line = QFontMetricsF(label.font()).lineSpacing();
    // linesHigh(n) is ceil(n × lineSpacing) plus the top and bottom margins. For example, with a
    // 21.5 px spacing and no margins, two lines are 43.
    const auto linesHigh = [&](int lines) { return int(std::ceil(lines * line)) + m.top() + m.bottom(); };
    // Just wide enough for "María Fernanda", so the long name wraps onto three lines or more.
    const int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("María Fernanda")) + m.left() + m.right();

    // Without a limit every line is shown, and the minimum is as high as the narrowest layout.
    QCOMPARE(label.maxLines(), 0);
    const int unlimited = label.heightForWidth(width);
    QVERIFY2(unlimited >= linesHigh(3), qPrintable(QString::number(unlimited)));
    const QSize looseMinimum = label.minimumSizeHint();
    // The loose minimum is as high as the text laid out at the minimum width.
    QCOMPARE(looseMinimum.height(), label.heightForWidth(looseMinimum.width()));

    // Limited to two lines: two lines high, and a one-line minimum so nothing scrolls for it.
    label.setMaxLines(2);
    QCOMPARE(label.heightForWidth(width), linesHigh(2));
    // The minimum uses the integer lineSpacing of QFontMetrics: one line plus the margins.
    QCOMPARE(label.minimumSizeHint().height(), QFontMetrics(label.font()).lineSpacing() + m.top() + m.bottom());
    // The text itself stays complete.
    QCOMPARE(label.text(), QStringLiteral("María Fernanda de los Ángeles Castillo Villarreal de Obaldía"));

    // The first line is drawn as without the limit; the last one shown ends in "…" instead of
    // running on with the text that follows.
    label.resize(width, linesHigh(2));
    WrapLabel open(label.text());
    open.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    open.resize(label.size());
    const QImage clamped = label.grab().toImage();
    const QImage running = open.grab().toImage();
    const int firstLine = int(line);
    // The top half of the first line only: accents on the second line may reach above its top.
    QCOMPARE(clamped.copy(0, 0, clamped.width(), firstLine / 2), running.copy(0, 0, running.width(), firstLine / 2));
    // Below the first line the images differ, because the clamped label ends its last line in "…".
    QVERIFY(clamped.copy(0, firstLine, clamped.width(), clamped.height() - firstLine)
            != running.copy(0, firstLine, running.width(), running.height() - firstLine));

    // A short name takes only the lines it needs.
    WrapLabel shortName(QStringLiteral("Ana"));
    shortName.ensurePolished();
    shortName.setMaxLines(2);
    // "Ana" fits on one line, so the limit of two adds no height.
    QCOMPARE(shortName.heightForWidth(width), linesHigh(1));

    // Back to no limit: as before.
    label.setMaxLines(0);
    QCOMPARE(label.heightForWidth(width), unlimited);
    QCOMPARE(label.minimumSizeHint(), looseMinimum);
}

void ElementsTest::wrapLabelMeasuresFollowChanges()
{
    // A row reused for another customer: every size it reports is that of its new text, font
    // and margins, never one kept from before.
    WrapLabel label(QStringLiteral("Ana"));
    label.ensurePolished();
    // No margins are added here, unlike in the line-limit case.
    const int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("María Fernanda"));
    const int oneLine = label.heightForWidth(width);
    const QSize shortHint = label.sizeHint();

    label.setText(QStringLiteral("María Fernanda de los Ángeles Castillo Villarreal de Obaldía"));
    QVERIFY(label.heightForWidth(width) > oneLine);
    QVERIFY(label.sizeHint().width() > shortHint.width());

    label.setText(QStringLiteral("Ana"));
    QCOMPARE(label.heightForWidth(width), oneLine);
    QCOMPARE(label.sizeHint(), shortHint);

    QFont larger = label.font();
    // Doubles the pixel size, so both the height and the hinted width have to grow.
    larger.setPixelSize(QFontInfo(label.font()).pixelSize() * 2);
    label.setFont(larger);
    QVERIFY(label.heightForWidth(width) > oneLine);
    QVERIFY(label.sizeHint().width() > shortHint.width());

    label.setFont(QFont());
    label.ensurePolished();
    const int plain = label.heightForWidth(width);
    label.setContentsMargins(0, 10, 0, 10);
    // plain is measured before any margins are set, so 10 above and 10 below add exactly 20 to the
    // height.
    QCOMPARE(label.heightForWidth(width), plain + 20);
}

VORNA_TEST_MAIN(ElementsTest)
#include "elements_test.moc"
