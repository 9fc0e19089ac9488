// The kit of the remaining screens, driven by the keyboard the way a person would: Enter and
// Space on every button and link, no focus mark but the ring, the input limits, bounds and
// steps of the fields, the choices of toggle groups, the free-time picker's selection across
// reloads and its states, call links leaving the window to the system, the modal dialog's
// focus trap, tabs and the search form.

#include "store/runtime.h"
#include "tests/testmain.h"
#include "tests/waiting.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/focusring.h"
#include "ui/elements/form.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/searchform.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/tabbar.h"
#include "ui/elements/tellink.h"
#include "ui/elements/textarea.h"
#include "ui/elements/timefield.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "uitest.h"

#include <QCalendarWidget>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace vorna;
using vorna::test::findByAccessibleName;
using vorna::test::deliverPostedEvents;
using vorna::test::findByText;

namespace {

// A shown, active window holding the widgets of one case, laid out top to bottom.
struct Window {
    // The top-level widget that owns everything added; as a member it is destroyed with the Window
    // and takes its children with it.
    QWidget root;
    // Initialised after root because members are built in declaration order; the layout belongs to
    // root.
    QVBoxLayout *layout = new QVBoxLayout(&root);

    explicit Window(int width = 420)
    {
        // The height is always 700; only the width varies, which the picker's column tests rely
        // on.
        root.resize(width, 700);
    }
    template <typename W>
    W *add(W *widget)
    {
        // addWidget reparents the widget to root, so the Window owns it from here on.
        layout->addWidget(widget);
        return widget;
    }
    // Returns false if the window never becomes active, which tests check with QVERIFY, since
    // keyboard input needs an active window.
    bool show()
    {
        root.show();
        // Activation is needed because a widget in an inactive window does not report focus.
        root.activateWindow();
        return QTest::qWaitForWindowActive(&root);
    }
};

// Records what in-app navigation and the system's URL handler were asked to open.
class LinkRecorder : public QObject {
    Q_OBJECT

public:
    // setNavigator takes over in-app navigation, so routes followed by links are recorded instead
    // of shown; tel and https URLs given to QDesktopServices come to openUrl.
    LinkRecorder()
    {
        setNavigator([this](const QString &route) { routes.append(route); });
        QDesktopServices::setUrlHandler(QStringLiteral("tel"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }
    ~LinkRecorder() override
    {
        // Restores an empty navigator and unsets both handlers, so later tests never call into a
        // destroyed recorder.
        setNavigator({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // In-app routes requested, in order.
    QStringList routes;
    // URLs handed to the system handlers, in order.
    QStringList urls;

public slots:
    void openUrl(const QUrl &url) { urls.append(url.toString()); }
};

// A free-times loader whose calls wait until the test answers them, in the order they were
// made; each request is recorded.
struct ScriptedTimes {
    // One loader call: the request it got, the gate its worker waits on, and the answer or failure
    // the worker delivers once released.
    struct Call {
        FreeTimesRequest request;
        // The semaphore starts with no permits, so acquire blocks the worker until answerNext or
        // the destructor releases one; it is shared so the loader and the test hold the same gate.
        std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
        FreeTimes answer;
        bool fails = false;
    };
    // Calls are added on worker threads and read on the test thread, so the list sits behind a
    // mutex, inside a shared_ptr that each loader copy keeps alive.
    struct Shared {
        QMutex mutex;
        QList<std::shared_ptr<Call>> calls;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    // Index of the next call to answer; calls are always answered in the order they were made.
    int answered = 0;

    // Captures the shared state, not this, so a loader copy may outlive the ScriptedTimes it came
    // from. Each call records itself, then blocks until answered, and a failing answer is thrown.
    FreeTimesLoader loader() const
    {
        return [s = shared](const FreeTimesRequest &request) {
            auto call = std::make_shared<Call>();
            call->request = request;
            {
                QMutexLocker lock(&s->mutex);
                // Appended under the lock before waiting, so calls() counts the call even while it
                // is blocked.
                s->calls.append(call);
            }
            // Blocks this worker until the test has written the answer and released the gate.
            call->gate->acquire();
            if (call->fails)
                throw std::runtime_error("sin conexión");
            return call->answer;
        };
    }
    qsizetype calls() const
    {
        QMutexLocker lock(&shared->mutex);
        return shared->calls.size();
    }
    FreeTimesRequest request(int index) const
    {
        QMutexLocker lock(&shared->mutex);
        // value(index) gives a null pointer for an index out of range, which yields an empty
        // request instead of an assertion.
        return shared->calls.value(index) ? shared->calls.value(index)->request : FreeTimesRequest{};
    }
    // Answers the oldest call not answered yet, once it has been made.
    bool answerNext(const FreeTimes &times, bool fails = false)
    {
        // Waits for a call that has not been answered yet; returns false if none arrives within
        // kWait.
        if (!QTest::qWaitFor([this] { return calls() > answered; }, vorna::test::kWait))
            return false;
        QMutexLocker lock(&shared->mutex);
        // Takes the oldest unanswered call and moves the counter on; the answer is written before
        // the gate opens, so the worker reads it once released.
        const std::shared_ptr<Call> call = shared->calls.at(answered++);
        call->answer = times;
        call->fails = fails;
        call->gate->release();
        return true;
    }
    // Waits until every answered call has finished on its worker and its answer has been taken
    // on the interface thread; the calls not answered yet keep their workers.
    bool settle() const
    {
        // Calls still blocked keep their worker threads busy, so the pool has settled once at most
        // that many threads are active.
        const qsizetype waiting = calls() - answered;
        if (!QTest::qWaitFor([waiting] { return ioPool().activeThreadCount() <= waiting; }, vorna::test::kWait))
            return false;
        // Answers finished on workers reach the interface thread as posted events; delivering them
        // now lets the picker apply them before the test checks.
        deliverPostedEvents();
        return true;
    }
    // Opens every gate so no worker stays blocked after the test, waits briefly for the pool, then
    // opens the gates of calls that arrived in between.
    ~ScriptedTimes()
    {
        {
            QMutexLocker lock(&shared->mutex);
            for (const auto &call : std::as_const(shared->calls))
                call->gate->release();
        }
        // Calls made after this point no longer wait.
        ioPool().waitForDone(100);
        QMutexLocker lock(&shared->mutex);
        for (const auto &call : std::as_const(shared->calls))
            call->gate->release();
    }
};

// One entry per label, each with a distinct value at a whole hour of one fixed day, counting up
// from hour 14; three labels give values at hours 14, 15 and 16.
FreeTimes times(std::initializer_list<const char *> labels)
{
    FreeTimes t;
    int n = 0;
    for (const char *label : labels)
        t.times.append({QStringLiteral("2026-12-14T%1:00:00.000Z").arg(14 + n++), QString::fromUtf8(label)});
    return t;
}

// Only chips visible within the picker count, so hidden or departing chips are left out; the order
// is findChildren's.
QStringList shownChoices(SlotPicker *picker)
{
    QStringList labels;
    for (SlotChoice *choice : picker->findChildren<SlotChoice *>()) {
        if (choice->isVisibleTo(picker))
            labels.append(choice->text());
    }
    return labels;
}

// Returns the first visible chip with exactly this label, or null when there is none.
SlotChoice *choice(SlotPicker *picker, const QString &label)
{
    for (SlotChoice *c : picker->findChildren<SlotChoice *>()) {
        if (c->isVisibleTo(picker) && c->text() == label)
            return c;
    }
    return nullptr;
}

// Both requests use 30 and the resource r1; kTuesday differs only by its day, which is enough for
// the picker to treat it as a new request.
const FreeTimesRequest kMondayRequest{30, QStringLiteral("r1"), QStringLiteral("2026-12-14"), QString()};
const FreeTimesRequest kTuesday{30, QStringLiteral("r1"), QStringLiteral("2026-12-15"), QString()};

} // namespace

// Each private slot is a test; initTestCase installs the theme once, so variants and the focus
// ring are drawn with it.
class KitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::installTheme(); }

    void buttonsAndLinksActivateWithEnterAndSpace_data();
    void buttonsAndLinksActivateWithEnterAndSpace();
    void enterOnACheckBoxSubmitsItsFormInsteadOfTicking();
    void submitButtonGetsFocusBackAfterPending();
    void focusShowsOnlyTheRing_data();
    void focusShowsOnlyTheRing();
    void pendingSubmitLetsGoOfFocusAndTakesItBack();
    void ringFollowsItsControlWhenAContainerMoves();
    void ringAfterMovedFocusFollowsTheLastInput();

    void textAreaCutsAtItsLimitAndCounts();
    void textAreaLetsTabLeave();
    void selectSubmitsTheValueOfEachEntry();
    void dateStaysInsideItsRange();
    void dateTakesAWholeDateAndTabLeavesIt_data();
    void dateTakesAWholeDateAndTabLeavesIt();
    void wheelScrollsThePageUnlessTheInputHasFocus_data();
    void wheelScrollsThePageUnlessTheInputHasFocus();
    void timeStepsByQuarterHours_data();
    void timeStepsByQuarterHours();
    void timeIsWrittenOutOnLeaving_data();
    void timeIsWrittenOutOnLeaving();
    void checkBoxAndTogglesSubmitTheirChoices();
    void singleToggleGroupHoldsOneOrNone();

    void slotPickerLoadsAndChoosesByKeyboard();
    void slotPickerForgetsTheChoiceOnANewRequestOrReload();
    void slotPickerKeepsTheChoiceOnARefreshWhileOffered();
    void slotPickerDropsAnswersOfOlderRequests();
    void slotPickerStates_data();
    void slotPickerStates();
    void slotPickerColumnsFollowTheWindow();
    void slotPickerFitsWholeLabelsToItsWidth_data();
    void slotPickerFitsWholeLabelsToItsWidth();
    void slotPickerHoldsFocusAcrossAReload();

    void externalTargetsGoToTheSystem_data();
    void externalTargetsGoToTheSystem();
    void linkCardReadsAsOneLink();

    void dialogTrapsFocusAndGivesItBack();
    void tabsMoveWithArrowKeys();
    void searchFormSubmitsWithEnter();
    void expanderOpensFromTheKeyboard();
};

// --- keyboard ---------------------------------------------------------------------------------

void KitTest::buttonsAndLinksActivateWithEnterAndSpace_data()
{
    // Each kind of control gets three rows, Return, keypad Enter and Space, which makes 21 rows in
    // all.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    for (const char *kind : {"plain button", "submit button", "route link", "link card", "toggle", "tab", "expander"}) {
        QTest::addRow("%s, Enter", kind) << QString::fromLatin1(kind) << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", kind) << QString::fromLatin1(kind) << int(Qt::Key_Enter);
        QTest::addRow("%s, Space", kind) << QString::fromLatin1(kind) << int(Qt::Key_Space);
    }
}

void KitTest::buttonsAndLinksActivateWithEnterAndSpace()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    LinkRecorder links;
    Window w;
    QAbstractButton *target = nullptr;
    // Every branch leaves target pointing at the button a person would press, added to the window
    // before it is shown.
    if (kind == QLatin1String("plain button")) {
        target = w.add(new QPushButton(QStringLiteral("Copiar enlace")));
    } else if (kind == QLatin1String("submit button")) {
        // Outside any form: nothing else would handle Enter for it.
        target = w.add(new SubmitButton(QStringLiteral("Quitar"), QStringLiteral("Quitando…")));
    } else if (kind == QLatin1String("route link")) {
        target = w.add(new RouteLink(QStringLiteral("Ir a la agenda"), QStringLiteral("/app/agenda/")));
    } else if (kind == QLatin1String("link card")) {
        target = w.add(new LinkCard(QStringLiteral("Barberos"), QStringLiteral("/app/ajustes/barberos/")));
    } else if (kind == QLatin1String("toggle")) {
        // A toggle is an option button inside a multiple-choice group, so pressing it checks the
        // option rather than submitting anything.
        auto *group = w.add(new ToggleGroup(QStringLiteral("Días que trabaja"), ToggleMode::Multiple));
        target = group->addOption(QStringLiteral("Lu"), QStringLiteral("1"), QStringLiteral("Lunes"));
    } else if (kind == QLatin1String("tab")) {
        auto *tabs = w.add(new TabBar(QStringLiteral("Vistas")));
        tabs->addTab(QStringLiteral("Chat"));
        tabs->addTab(QStringLiteral("Horario"));
        // The second tab, so pressing it is a change away from the tab that is already current.
        target = tabs->tab(1);
    } else {
        // For an expander, the summary button is the control that is pressed.
        target = w.add(new Expander(QStringLiteral("Cancelar la cita")))->summary();
    }
    QVERIFY(w.show());
    QSignalSpy clicks(target, &QAbstractButton::clicked);
    // TabFocusReason stands for focus that arrives by keyboard, the way a person reaches the
    // control.
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());

    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(clicks.size(), 1);
    // Links also call the navigator, so exactly one recorded route shows that the key reached
    // navigation once.
    if (kind.contains(QLatin1String("link")))
        QCOMPARE(links.routes.size(), 1);

    // Holding the key down presses once, not once per repeat.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    // The autorepeat flag marks a held key; the control must ignore it, so one hold is one press.
    QApplication::sendEvent(target, &repeat);
    QCOMPARE(clicks.size(), 1);
}

void KitTest::submitButtonGetsFocusBackAfterPending()
{
    Window w;
    auto *before = w.add(new QLineEdit);
    auto *save = w.add(new SubmitButton(QStringLiteral("Guardar"), QStringLiteral("Guardando…"), ButtonVariant::Primary));
    auto *after = w.add(new QLineEdit);
    QVERIFY(w.show());

    // Pending disables the button, which sends focus on; the answer brings it back.
    save->setFocus(Qt::TabFocusReason);
    // Pending disables the button, and a disabled widget loses its focus; the button remembers
    // that it had it.
    save->setPending(true);
    QVERIFY(QApplication::focusWidget() != save);
    // Clearing pending gives the focus back to the button, because the button was the one that let
    // it go.
    save->setPending(false);
    QCOMPARE(QApplication::focusWidget(), save);

    // Focus the owner moved meanwhile stays where it was put.
    save->setPending(true);
    // Focus the owner moved elsewhere while pending wins: the button takes nothing back.
    before->setFocus(Qt::MouseFocusReason);
    save->setPending(false);
    QCOMPARE(QApplication::focusWidget(), before);

    // A button that did not have focus takes none.
    after->setFocus(Qt::TabFocusReason);
    // This button never had the focus, so clearing pending leaves the focus in the line edit
    // below.
    save->setPending(true);
    save->setPending(false);
    QCOMPARE(QApplication::focusWidget(), after);

    // Its block drawn anew while it waits (a change from elsewhere arrives before the answer):
    // the focus it let go is still its block's to hand on, not the first control of the screen.
    auto *block = w.add(new QWidget);
    auto *blockLayout = new QVBoxLayout(block);
    // Built with the block as its parent, so the block stands for the region that is redrawn while
    // the button waits.
    auto *inBlock = new SubmitButton(QStringLiteral("Agregar"), QStringLiteral("Agregando…"), ButtonVariant::Primary, block);
    blockLayout->addWidget(inBlock);
    // Waits for layout to show the new block, since a hidden button cannot take focus.
    QTRY_VERIFY(inBlock->isVisible());
    inBlock->setFocus(Qt::TabFocusReason);
    inBlock->setPending(true);
    // The focus let go while pending goes to no widget at all.
    QVERIFY(!QApplication::focusWidget());
    // holdFocus returns true because a control of the block let the focus go, and the focus goes
    // to the given fallback, here the window root.
    QVERIFY(arrival::holdFocus(block, &w.root));
    QCOMPARE(QApplication::focusWidget(), &w.root);
    // A block whose controls never had the focus holds none.
    auto *other = w.add(new QWidget);
    // A block none of whose controls let the focus go returns false and moves nothing.
    QVERIFY(!arrival::holdFocus(other, &w.root));
}

void KitTest::enterOnACheckBoxSubmitsItsFormInsteadOfTicking()
{
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *box = new CheckBox(QStringLiteral("Recibe citas"), form);
    // kFieldName makes the box a field of the form, submitted under the name active.
    box->setProperty(Form::kFieldName, QStringLiteral("active"));
    layout->addWidget(box);
    QVERIFY(w.show());
    QSignalSpy submitted(form, &Form::submitted);
    box->setFocus(Qt::TabFocusReason);

    // Return on a check box submits its form and leaves the box unticked.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    QVERIFY(!box->isChecked());
    // An unticked box contributes nothing at all: its key is absent, not false.
    QVERIFY(!submitted.at(0).at(0).toMap().contains(QStringLiteral("active")));

    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(box->isChecked());
    // A ticked box submits the text on, as an HTML form does for a check box without a value.
    QCOMPARE(form->values().value(QStringLiteral("active")).toString(), QStringLiteral("on"));
}

void KitTest::focusShowsOnlyTheRing_data()
{
    QTest::addColumn<QString>("variant");
    QTest::newRow("primary") << QStringLiteral("primary");
    QTest::newRow("secondary") << QStringLiteral("secondary");
    QTest::newRow("toggle") << QStringLiteral("toggle");
    QTest::newRow("plain check box") << QString();
}

void KitTest::focusShowsOnlyTheRing()
{
    QFETCH(QString, variant);
    Window w;
    auto *other = w.add(new QPushButton(QStringLiteral("Otro")));
    QAbstractButton *button = nullptr;
    if (variant.isEmpty()) {
        button = w.add(new CheckBox(QStringLiteral("Recibe citas")));
    } else {
        button = w.add(new QPushButton(QStringLiteral("Guardar")));
        // The variant property selects the theme's look for the button, and its minimum height
        // matches the theme's control height.
        button->setProperty(theme::kVariant, variant);
        button->setMinimumHeight(theme::kControlHeight);
    }
    QVERIFY(w.show());
    other->setFocus(Qt::TabFocusReason);
    // Lets the focus change settle before the reference image is grabbed.
    QApplication::processEvents();
    // Grabbed while another control has the focus: this is what the button must still look like
    // once focused.
    const QImage unfocused = button->grab().toImage();

    // Tab itself, as the style draws its frame only after focus moved by keyboard.
    QTest::keyClick(other, Qt::Key_Tab);
    QApplication::processEvents();
    QVERIFY(button->hasFocus());
    // The ring is a separate widget drawn around its target, which is how the button's own image
    // can stay unchanged.
    QCOMPARE(FocusRing::currentTarget(), button);
    // The control draws itself exactly as without focus: no inner rectangle, no dotted frame.
    QCOMPARE(button->grab().toImage(), unfocused);
}

void KitTest::pendingSubmitLetsGoOfFocusAndTakesItBack()
{
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *name = new QLineEdit;
    layout->addWidget(name);
    auto *save = new SubmitButton(QStringLiteral("Guardar cambios"), QStringLiteral("Guardando…"));
    layout->addWidget(save);
    auto *signOut = w.add(new QPushButton(QStringLiteral("Cerrar sesión")));
    QVERIFY(w.show());
    name->setFocus(Qt::TabFocusReason);
    // Tab rather than setFocus, so the button gets the focus by keyboard, which the ring check at
    // the end relies on.
    QTest::keyClick(name, Qt::Key_Tab);
    QVERIFY(save->hasFocus());

    save->setPending(true);
    QApplication::processEvents();
    // An Enter pressed while saving must not reach the next button.
    QVERIFY(!signOut->hasFocus());
    // While pending, no widget has the focus, so keys pressed meanwhile reach no control.
    QVERIFY(QApplication::focusWidget() == nullptr);

    save->setPending(false);
    QApplication::processEvents();
    QVERIFY(save->hasFocus());
    // The ring comes back with the focus, since that focus had arrived by keyboard.
    QCOMPARE(FocusRing::currentTarget(), save);
}

void KitTest::ringFollowsItsControlWhenAContainerMoves()
{
    Window w;
    auto *banner = w.add(new QLabel(QStringLiteral("Cita movida.")));
    // Hidden at first, so the section starts at the top; showing the banner later pushes it down.
    banner->hide();
    auto *section = w.add(new QWidget);
    auto *sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar la cita"));
    sectionLayout->addWidget(cancel);
    // The stretch keeps the section at its natural height below the banner.
    w.layout->addStretch();
    QVERIFY(w.show());
    cancel->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QCOMPARE(FocusRing::currentTarget(), cancel);
    // The ring is a child of the window, not of the button, so a move of the button's container
    // must move the ring along with it.
    auto *ring = w.root.findChild<FocusRing *>();
    QVERIFY(ring);
    // True when the ring's rectangle covers the button in the ring's parent's coordinates and its
    // top is at most 8 pixels above the button's; a ring left behind fails once the section has
    // moved 60 down.
    const auto ringAround = [&] {
        const QPoint origin = cancel->mapTo(ring->parentWidget(), QPoint(0, 0));
        return ring->geometry().contains(QRect(origin, cancel->size())) && ring->geometry().top() >= origin.y() - 8;
    };
    QVERIFY(ringAround());

    // A banner appearing above the section moves the section, not the button inside it.
    banner->setMinimumHeight(60);
    banner->show();
    // Layout runs on the event loop, so QTRY waits for the section to move.
    QTRY_VERIFY(section->y() > 60);
    QVERIFY(ringAround());
}

void KitTest::ringAfterMovedFocusFollowsTheLastInput()
{
    Window w;
    auto *row = w.add(new QPushButton(QStringLiteral("María Peña")));
    auto *back = w.add(new QPushButton(QStringLiteral("Volver a clientes")));
    QVERIFY(w.show());

    // A click that opens a screen, whose first control the program then focuses: no ring.
    QTest::mouseClick(row, Qt::LeftButton);
    // OtherFocusReason is how the program moves focus itself; whether the ring shows then depends
    // on whether the last input was the mouse or a key.
    back->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QVERIFY(back->hasFocus());
    // The last input was a click, so the ring stays hidden.
    QCOMPARE(FocusRing::currentTarget(), nullptr);

    // The same after a key: the ring shows where focus went.
    QTest::keyClick(back, Qt::Key_Return);
    // The last input was a key, so the same program-driven focus move now shows the ring.
    row->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QCOMPARE(FocusRing::currentTarget(), row);

    // Tab after a click always shows it.
    QTest::mouseClick(back, Qt::LeftButton);
    // A Backtab right after a click shows the ring, since the key is now the last input.
    QTest::keyClick(back, Qt::Key_Backtab);
    QApplication::processEvents();
    QCOMPARE(FocusRing::currentTarget(), row);
}

// --- fields -----------------------------------------------------------------------------------

void KitTest::textAreaCutsAtItsLimitAndCounts()
{
    Window w;
    // Limit of 10 characters; the counter reads used/limit.
    auto *area = w.add(new TextArea(QStringLiteral("notes"), QStringLiteral("Notas"), 10));
    QVERIFY(w.show());
    area->input()->setFocus();
    QCOMPARE(findByText(&w.root, QStringLiteral("0/10")) != nullptr, true);

    QTest::keyClicks(area->input(), QStringLiteral("Corte"));
    QTest::keyClick(area->input(), Qt::Key_Return); // a line break, not a submission
    QTest::keyClicks(area->input(), QStringLiteral("barba larga"));
    // Five letters, the line break and four more make ten; the rest of the typing is dropped,
    // which leaves "Corte\nbarb" and a full counter.
    QCOMPARE(area->text(), QStringLiteral("Corte\nbarb"));
    QVERIFY(findByText(&w.root, QStringLiteral("10/10")));

    // A pasted emoji at the edge is left out whole, never halved.
    area->setText(QStringLiteral("Corte 123") + QString::fromUtf8("\xF0\x9F\x92\x88"));
    // Nine characters fit and the appended character is dropped whole, so the counter reads 9/10.
    QCOMPARE(area->text(), QStringLiteral("Corte 123"));
    QVERIFY(findByText(&w.root, QStringLiteral("9/10")));

    area->setHint(QStringLiteral("Solo las ves tú."));
    area->setError(QStringLiteral("Tiene caracteres no válidos"));
    // The message label is named after the field with -error added, and the error text becomes the
    // input's accessible description.
    QCOMPARE(area->message()->objectName(), QStringLiteral("notes-error"));
    QCOMPARE(area->input()->accessibleDescription(), QStringLiteral("Tiene caracteres no válidos"));
    QCOMPARE(area->input()->accessibleName(), QStringLiteral("Notas"));
    // The invalid property becomes true once an error is set.
    QCOMPARE(area->input()->property("invalid").toBool(), true);
}

void KitTest::textAreaLetsTabLeave()
{
    Window w;
    auto *area = w.add(new TextArea(QStringLiteral("body"), QStringLiteral("Detalle (opcional)"), 2000));
    auto *next = w.add(new QPushButton(QStringLiteral("Agregar registro")));
    QVERIFY(w.show());
    area->input()->setFocus(Qt::TabFocusReason);
    // Tab moves the focus on and inserts no tab character, so the text stays empty.
    QTest::keyClick(area->input(), Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(area->text(), QString());
}

void KitTest::selectSubmitsTheValueOfEachEntry()
{
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    // No visible label is given, so the accessible name comes from the last argument.
    auto *other = new SelectField(QStringLiteral("otherDuration"), QString(), form, QStringLiteral("Otra duración"));
    // The first entry has an empty value; while it is current, the form submits that empty text.
    other->addOption(QStringLiteral("Otra"), QString());
    other->addOption(QStringLiteral("1 h 15 min"), QStringLiteral("75"));
    other->addOption(QStringLiteral("1 h 30 min"), QStringLiteral("90"));
    layout->addWidget(other);
    QVERIFY(w.show());
    // Windows reads a drop-down's accessible name; Linux reads its entry there instead.
    QCOMPARE(a11y::role(other->comboBox()), QAccessible::ComboBox);
    QCOMPARE(other->comboBox()->accessibleName(), QStringLiteral("Otra duración"));

    // The entry without a value submits the empty text, never its label.
    QCOMPARE(form->values().value(QStringLiteral("otherDuration")).toString(), QString());
    QSignalSpy changed(other, &SelectField::valueChanged);
    other->comboBox()->setFocus(Qt::TabFocusReason);
    // Two Down presses move from the first entry to the third, whose value is 90.
    QTest::keyClick(other->comboBox(), Qt::Key_Down);
    QTest::keyClick(other->comboBox(), Qt::Key_Down);
    QCOMPARE(other->value(), QStringLiteral("90"));
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("90"));
    QCOMPARE(form->values().value(QStringLiteral("otherDuration")).toString(), QStringLiteral("90"));

    // setValue returns true when an entry has that value and selects it; the empty value selects
    // the first entry.
    QVERIFY(other->setValue(QString()));
    QCOMPARE(other->comboBox()->currentText(), QStringLiteral("Otra"));
    // A value no entry has returns false and leaves the current entry as it was.
    QVERIFY(!other->setValue(QStringLiteral("500")));
    QCOMPARE(other->comboBox()->currentText(), QStringLiteral("Otra"));
}

void KitTest::wheelScrollsThePageUnlessTheInputHasFocus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inDialog");
    // Four kinds of input, each on a page and in a dialog, which makes eight rows.
    for (const char *kind : {"date", "time", "drop-down", "number"}) {
        QTest::addRow("%s on a page", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s in a dialog", kind) << QString::fromLatin1(kind) << true;
    }
}

void KitTest::wheelScrollsThePageUnlessTheInputHasFocus()
{
    QFETCH(QString, kind);
    QFETCH(bool, inDialog);

    // A long page (or dialog body) with one input in it, the pointer over the input.
    Window w(420);
    QScrollArea *page = w.add(new QScrollArea);
    page->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    page->setWidget(content);
    // In the dialog rows the input goes into the dialog's body, whose own scroll area must scroll
    // instead of the page.
    ModalDialog *dialog = inDialog ? new ModalDialog(QStringLiteral("Apartar cita"), &w.root) : nullptr;
    QVBoxLayout *holder = dialog ? dialog->body() : column;
    // Fixed-height blank widgets put 300 pixels above the input and 1500 below, so there is room
    // to scroll.
    const auto spacer = [](int height) {
        auto *s = new QWidget;
        s->setFixedHeight(height);
        return s;
    };
    holder->addWidget(spacer(300));
    QWidget *input = nullptr;
    // Reads the input's value as text, so one comparison serves all four kinds.
    std::function<QString()> value;
    if (kind == QLatin1String("date")) {
        auto *date = new DateField(QStringLiteral("day"), QStringLiteral("Fecha"));
        date->setRange(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"));
        date->setDayKey(QStringLiteral("2026-12-14"));
        holder->addWidget(date);
        input = date->input();
        value = [date] { return date->dayKey(); };
    } else if (kind == QLatin1String("time")) {
        auto *time = new TimeField(QStringLiteral("start"), QStringLiteral("Entra"));
        time->setText(QStringLiteral("09:00"));
        holder->addWidget(time);
        input = time->input();
        value = [time] { return time->text(); };
    } else if (kind == QLatin1String("drop-down")) {
        auto *select = new SelectField(QStringLiteral("resourceId"), QStringLiteral("Barbero"));
        for (const char *name : {"Luis", "Carlos", "Ricardo"})
            select->addOption(QString::fromLatin1(name), QString::fromLatin1(name).toLower());
        select->setValue(QStringLiteral("carlos"));
        holder->addWidget(select);
        input = select->comboBox();
        value = [select] { return select->value(); };
    } else {
        auto *number = new QSpinBox;
        number->setRange(0, 100);
        number->setValue(50);
        holder->addWidget(number);
        input = number;
        value = [number] { return number->text(); };
    }
    holder->addWidget(spacer(1500));
    QVERIFY(w.show());
    if (dialog)
        dialog->open();
    QScrollArea *scroll = dialog ? dialog->findChild<QScrollArea *>() : page;
    QVERIFY(scroll);
    // Waits for layout so the scroll bar has a range; with a maximum of 0, no scroll could show.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(input->isVisible());
    // Focus is cleared, so the first wheel turns reach an unfocused input.
    input->clearFocus();
    QVERIFY(!input->hasFocus());

    // One notch down over the middle of the input, delivered to `target`.
    const auto turnWheel = [input](QWidget *target) {
        // The point is the input's centre mapped into target's coordinates; a delta of -120 is one
        // notch downward.
        const QPointF at = target->mapFrom(input, input->rect().center());
        QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &down);
    };
    // A real mouse first hands the wheel to the part of the input under the pointer (the text of
    // a date input), which passes it on to the input when it leaves it alone: both get it here.
    QWidget *part = input->childAt(input->rect().center());
    const QString before = value();
    const int top = scroll->verticalScrollBar()->value();
    // Only some inputs have a child under their centre; with none, the wheel goes straight to the
    // input.
    if (part)
        turnWheel(part);
    turnWheel(input);
    // Unfocused, the input's value must not change, while the scroll bar must move down.
    QCOMPARE(value(), before);
    QVERIFY2(scroll->verticalScrollBar()->value() > top, "the page did not scroll");
    QVERIFY(!input->hasFocus());

    // Once the owner has put the focus in it, the wheel is the input's.
    input->setFocus(Qt::MouseFocusReason);
    // QTRY, since the focus change may be delivered through the event loop.
    QTRY_VERIFY(input->hasFocus());
    const int scrolled = scroll->verticalScrollBar()->value();
    // Unclaimed by that part, the wheel goes on to the input itself.
    turnWheel(input);
    // Focused, the input takes the wheel: its value changes and the page stays where it was.
    QVERIFY2(value() != before, qPrintable(value()));
    QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
}

void KitTest::dateTakesAWholeDateAndTabLeavesIt_data()
{
    // all selects the whole text with Ctrl+A after focusing; day clicks the day part, which
    // selects just that part.
    QTest::addColumn<QString>("selection"); // "all" (a click and Ctrl+A) or the part clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole date over the whole date") << "all" << "16/12/2026" << "2026-12-16";
    // A one-digit day or month, and eight digits without slashes, are read as whole dates too.
    QTest::newRow("one-digit day over the whole date") << "all" << "3/1/2027" << "2027-01-03";
    QTest::newRow("without slashes over the whole date") << "all" << "05012027" << "2027-01-05";
    QTest::newRow("whole date from the day part") << "day" << "24/12/2026" << "2026-12-24";
}

void KitTest::dateTakesAWholeDateAndTabLeavesIt()
{
    QFETCH(QString, selection);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Window w;
    auto *day = w.add(new DateField(QStringLiteral("day"), QStringLiteral("Fecha")));
    auto *after = w.add(new QLineEdit);
    day->setRange(QStringLiteral("2026-12-13"), QStringLiteral("2027-01-12"));
    day->setDayKey(QStringLiteral("2026-12-14"));
    QVERIFY(w.show());
    // The date input's inner line edit, whose selection shows what typing will replace.
    auto *text = day->input()->findChild<QLineEdit *>();
    day->input()->setFocus(Qt::MouseFocusReason);
    if (selection == QLatin1String("all")) {
        QTest::keyClick(day->input(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(text->selectedText(), QStringLiteral("14/12/2026"));
    } else {
        // Clicks one digit's width from the left edge, inside the day part of the day-first text
        // shown in the field.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->fontMetrics().horizontalAdvance(QStringLiteral("0")), text->height() / 2));
        QTRY_COMPARE(text->selectedText(), QStringLiteral("14"));
    }
    QTest::keyClicks(day->input(), typed);
    QCOMPARE(day->dayKey(), expected);

    // The parts are reached with the arrows, as in a browser's date field.
    day->input()->setCurrentSection(QDateTimeEdit::DaySection);
    // Right moves from one part to the next without leaving the field.
    QTest::keyClick(day->input(), Qt::Key_Right);
    QCOMPARE(day->input()->currentSection(), QDateTimeEdit::MonthSection);
    QTest::keyClick(day->input(), Qt::Key_Right);
    QCOMPARE(day->input()->currentSection(), QDateTimeEdit::YearSection);
    QTest::keyClick(day->input(), Qt::Key_Left);
    QCOMPARE(day->input()->currentSection(), QDateTimeEdit::MonthSection);
    QVERIFY(day->input()->hasFocus());

    // Tab leaves the field in one step from any part, and Shift+Tab comes back to it in one.
    QTest::keyClick(day->input(), Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(day->input()->hasFocus());
    // Tabbing out and back leaves the typed date as it was.
    QCOMPARE(day->dayKey(), expected);
}

void KitTest::dateStaysInsideItsRange()
{
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *day = new DateField(QStringLiteral("day"), QStringLiteral("Fecha"), form);
    layout->addWidget(day);
    day->setRange(QStringLiteral("2026-12-13"), QStringLiteral("2027-01-12"));
    QVERIFY(w.show());

    // A day before the range becomes the range's first day, and one after it becomes the last day.
    day->setDayKey(QStringLiteral("2026-11-30"));
    QCOMPARE(day->dayKey(), QStringLiteral("2026-12-13"));
    day->setDayKey(QStringLiteral("2027-03-01"));
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-12"));
    // Text that is not a date leaves the current day unchanged.
    day->setDayKey(QStringLiteral("no es fecha"));
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-12"));
    // The form submits the same day key the field reports.
    QCOMPARE(form->values().value(QStringLiteral("day")).toString(), QStringLiteral("2027-01-12"));

    // The arrow keys move the day under the caret and stop at either end.
    QSignalSpy changed(day, &DateField::dayChanged);
    day->input()->setFocus(Qt::TabFocusReason);
    day->input()->setCurrentSection(QDateTimeEdit::DaySection);
    // Up on the last day of the range stays there; Down then moves one day back.
    QTest::keyClick(day->input(), Qt::Key_Up);
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-12"));
    QTest::keyClick(day->input(), Qt::Key_Down);
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-11"));
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("2027-01-11"));
    day->setDayKey(QStringLiteral("2026-12-14"));
    day->input()->setCurrentSection(QDateTimeEdit::DaySection);
    // Two Down presses from the day after the first stop at the first day instead of wrapping.
    QTest::keyClick(day->input(), Qt::Key_Down);
    QTest::keyClick(day->input(), Qt::Key_Down);
    QCOMPARE(day->dayKey(), QStringLiteral("2026-12-13"));
    QCOMPARE(day->input()->accessibleName(), QStringLiteral("Fecha"));

    // A click on the day part and the digits typed after it give that day, also when the first
    // digit alone would be out of range; nothing outside the range is announced meanwhile.
    auto *text = day->input()->findChild<QLineEdit *>();
    // Clicks inside the day part and waits until that part is selected.
    const auto clickDayPart = [&] {
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->fontMetrics().horizontalAdvance(QStringLiteral("0")), text->height() / 2));
        QTRY_VERIFY(text->hasSelectedText());
    };
    changed.clear();
    clickDayPart();
    // The first digit alone would name a day before the range in that month; no such day is
    // reported while typing, and the second digit completes the day.
    QTest::keyClicks(day->input(), QStringLiteral("24"));
    QCOMPARE(day->dayKey(), QStringLiteral("2026-12-24"));
    clickDayPart();
    // A whole date typed into the day part replaces the whole date, confirmed with Return.
    QTest::keyClicks(day->input(), QStringLiteral("05/01/2027"));
    QTest::keyClick(day->input(), Qt::Key_Return);
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-05"));
    // Every reported change is checked against the first day; plain string comparison works
    // because day keys are written year, month, day with fixed widths.
    for (const QList<QVariant> &signal : std::as_const(changed))
        QVERIFY2(signal.at(0).toString() >= QStringLiteral("2026-12-13"), qPrintable(signal.at(0).toString()));
    // A typed day past the range moves to its last day on leaving the input.
    clickDayPart();
    // This day, in the month now shown, lies past the range's last day; losing focus moves it to
    // that last day.
    QTest::keyClicks(day->input(), QStringLiteral("28"));
    day->input()->clearFocus();
    QCOMPARE(day->dayKey(), QStringLiteral("2027-01-12"));
    // Both the key and the underlying date edit hold the clamped day.
    QCOMPARE(day->input()->date(), QDate(2027, 1, 12));

    // F4 opens the calendar, which offers no day outside the range.
    QTest::keyClick(day->input(), Qt::Key_F4);
    // The calendar popup's bounds match the field's range, so no day outside it can be picked
    // there.
    QCalendarWidget *calendar = day->input()->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->minimumDate(), QDate(2026, 12, 13));
    QCOMPARE(calendar->maximumDate(), QDate(2027, 1, 12));
    // Hides the popup's window so it does not stay open after the test.
    calendar->window()->hide();
}

void KitTest::timeStepsByQuarterHours_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up one quarter") << "09:00" << int(Qt::Key_Up) << "09:15";
    QTest::newRow("down one quarter") << "09:00" << int(Qt::Key_Down) << "08:45";
    // 09:07 lies between quarters: Up goes to the next quarter, 09:15, and Down to the previous,
    // 09:00, not 08:45.
    QTest::newRow("between quarters, up snaps to the next") << "09:07" << int(Qt::Key_Up) << "09:15";
    QTest::newRow("between quarters, down snaps to the previous") << "09:07" << int(Qt::Key_Down) << "09:00";
    // Steps wrap around the day in both directions instead of stopping.
    QTest::newRow("last quarter of the day wraps to midnight") << "23:45" << int(Qt::Key_Up) << "00:00";
    QTest::newRow("midnight down wraps to the last quarter") << "00:00" << int(Qt::Key_Down) << "23:45";
    // Empty text starts from midnight when going up and from 23:45 when going down.
    QTest::newRow("empty, up starts at midnight") << "" << int(Qt::Key_Up) << "00:00";
    QTest::newRow("empty, down starts at the last quarter") << "" << int(Qt::Key_Down) << "23:45";
    // Page keys step by four quarters, an hour; 00:15 minus an hour wraps to 23:15.
    QTest::newRow("page up is an hour") << "09:30" << int(Qt::Key_PageUp) << "10:30";
    QTest::newRow("page down is an hour") << "00:15" << int(Qt::Key_PageDown) << "23:15";
    // 25:00 cannot be read as a time, so it is treated like empty text.
    QTest::newRow("unreadable text starts over") << "25:00" << int(Qt::Key_Up) << "00:00";
}

void KitTest::timeStepsByQuarterHours()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, expected);
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *time = new TimeField(QStringLiteral("startTime"), QStringLiteral("Entra"), form);
    layout->addWidget(time);
    QVERIFY(w.show());
    time->setText(start);
    time->input()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(time->input(), Qt::Key(key));
    QCOMPARE(time->text(), expected);
    // The form reads the stepped text under the field name startTime.
    QCOMPARE(form->values().value(QStringLiteral("startTime")).toString(), expected);
}

void KitTest::timeIsWrittenOutOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // 930 is read as 9:30 and written with a two-digit hour when the field is left.
    QTest::newRow("digits only") << "930" << "09:30";
    QTest::newRow("one-digit hour") << "9:30" << "09:30";
    QTest::newRow("four digits") << "1745" << "17:45";
    QTest::newRow("already written out") << "08:00" << "08:00";
    // Left for the form's rules to name: never silently turned into another time.
    QTest::newRow("hour out of range") << "25:00" << "25:00";
    // 9:75 stays exactly as typed, not even padded to two hour digits.
    QTest::newRow("minutes out of range") << "9:75" << "9:75";
    QTest::newRow("cleared") << "" << "";
    QTest::newRow("words") << "nueve" << "nueve";
}

void KitTest::timeIsWrittenOutOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Window w;
    auto *time = w.add(new TimeField(QStringLiteral("endTime"), QStringLiteral("Sale")));
    auto *next = w.add(new QPushButton(QStringLiteral("Guardar")));
    QVERIFY(w.show());
    time->input()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(time->input(), typed);
    // Tab both leaves the field and triggers the rewrite that is checked.
    QTest::keyClick(time->input(), Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(time->text(), shown);
}

void KitTest::checkBoxAndTogglesSubmitTheirChoices()
{
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *days = new ToggleGroup(QStringLiteral("Días que trabaja"), ToggleMode::Multiple, form);
    days->setProperty(Form::kFieldName, QStringLiteral("days"));
    const QStringList names{QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                            QStringLiteral("Viernes"), QStringLiteral("Sábado"), QStringLiteral("Domingo")};
    const QStringList labels{QStringLiteral("Lu"), QStringLiteral("Ma"), QStringLiteral("Mi"), QStringLiteral("Ju"),
                             QStringLiteral("Vi"), QStringLiteral("Sá"), QStringLiteral("Do")};
    for (int i = 0; i < 7; ++i)
        days->addOption(labels[i], QString::number((i + 1) % 7), names[i]);
    layout->addWidget(days);
    QVERIFY(w.show());
    // The group itself is announced as a grouping under its label.
    QCOMPARE(findByAccessibleName(&w.root, QStringLiteral("Días que trabaja"), QAccessible::Grouping), days);

    // Sunday first, then Monday: kept in the order of choosing.
    auto *sunday = qobject_cast<QAbstractButton *>(findByAccessibleName(&w.root, QStringLiteral("Domingo")));
    auto *monday = qobject_cast<QAbstractButton *>(findByAccessibleName(&w.root, QStringLiteral("Lunes")));
    QVERIFY(sunday && monday);
    sunday->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sunday, Qt::Key_Space);
    monday->setFocus(Qt::TabFocusReason);
    QTest::keyClick(monday, Qt::Key_Return);
    // Selected values keep the order of choosing, so Sunday's 0 comes before Monday's 1.
    QCOMPARE(days->selected(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    QVERIFY(sunday->isChecked() && monday->isChecked());
    QCOMPARE(form->values().value(QStringLiteral("days")).toStringList(), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));

    // Tab walks from one day to the next; pressing a chosen day again lets it go.
    QTest::keyClick(monday, Qt::Key_Tab);
    // Tab goes from Monday to Tuesday's button, value 2: each day is its own stop.
    QCOMPARE(QApplication::focusWidget(), days->button(QStringLiteral("2")));
    monday->setFocus(Qt::BacktabFocusReason);
    // Space on a chosen day lets it go and drops its value from the selection.
    QTest::keyClick(monday, Qt::Key_Space);
    QCOMPARE(days->selected(), QStringList{QStringLiteral("0")});
    QVERIFY(!monday->isChecked());
}

void KitTest::singleToggleGroupHoldsOneOrNone()
{
    Window w;
    auto *quick = w.add(new ToggleGroup(QStringLiteral("Duración"), ToggleMode::Single));
    for (int minutes : {30, 45, 60})
        quick->addOption(QString::number(minutes), QString::number(minutes));
    QVERIFY(w.show());
    QSignalSpy changed(quick, &ToggleGroup::selectionChanged);

    quick->button(QStringLiteral("30"))->click();
    quick->button(QStringLiteral("45"))->click();
    QCOMPARE(quick->value(), QStringLiteral("45"));
    QVERIFY(!quick->button(QStringLiteral("30"))->isChecked());
    // Pressing the chosen one again keeps it: a duration is always one of the choices.
    quick->button(QStringLiteral("45"))->click();
    QCOMPARE(quick->value(), QStringLiteral("45"));
    QVERIFY(quick->button(QStringLiteral("45"))->isChecked());
    // Two changes, to 30 and then to 45; the repeated click on 45 reports none.
    QCOMPARE(changed.size(), 2);
    // A duration chosen elsewhere (the "Otra" drop-down) leaves none of them chosen.
    quick->setSelected({});
    QCOMPARE(quick->fieldValue().toString(), QString());
    for (const QString &v : {QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("60")})
        QVERIFY(!quick->button(v)->isChecked());
}

// --- free times -------------------------------------------------------------------------------

void KitTest::slotPickerLoadsAndChoosesByKeyboard()
{
    ScriptedTimes loads;
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    // The second argument is the name the form submits the chosen time under.
    auto *picker = new SlotPicker(loads.loader(), QStringLiteral("startsAt"), form);
    layout->addWidget(picker);
    QVERIFY(w.show());
    QCOMPARE(picker->state(), SlotPicker::State::Idle);
    QCOMPARE(picker->statusText(), QStringLiteral("Elige la duración y la fecha."));

    // Without a resource nothing is asked.
    picker->setRequest({30, QString(), QStringLiteral("2026-12-14"), QString()});
    // Settling, rather than waiting for a call, shows the absence: nothing is running and no call
    // was made.
    QVERIFY(loads.settle());
    QCOMPARE(picker->state(), SlotPicker::State::Idle);
    QCOMPARE(loads.calls(), 0);

    picker->setRequest(kMondayRequest);
    // setRequest enters Loading at once, before any answer arrives.
    QCOMPARE(picker->state(), SlotPicker::State::Loading);
    QCOMPARE(picker->statusText(), QStringLiteral("Buscando horarios libres…"));
    // The loading text is announced with the status bar role.
    QCOMPARE(a11y::role(findByText(&w.root, QStringLiteral("Buscando horarios libres…"))), QAccessible::StatusBar);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m.", "9:30 a. m.", "9:45 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    // The loader received the request exactly as given.
    QCOMPARE(loads.request(0), kMondayRequest);
    QCOMPARE(shownChoices(picker), (QStringList{"9:00 a. m.", "9:15 a. m.", "9:30 a. m.", "9:45 a. m."}));
    QCOMPARE(picker->statusText(), QString());
    // Shown times choose nothing by themselves: the form submits an empty value until one is
    // picked.
    QCOMPARE(form->values().value(QStringLiteral("startsAt")).toString(), QString());

    // Space chooses the focused time; the arrow keys move the choice through the grid.
    SlotChoice *first = choice(picker, QStringLiteral("9:00 a. m."));
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Space);
    // The picker's value is the chosen entry's value, not its label.
    QCOMPARE(picker->value(), picker->choices().at(0).value);
    // Right moves both the focus and the choice to the next chip, as arrows do among radio
    // buttons.
    QTest::keyClick(first, Qt::Key_Right);
    QCOMPARE(picker->value(), picker->choices().at(1).value);
    QVERIFY(choice(picker, QStringLiteral("9:15 a. m."))->isChecked());
    QVERIFY(!first->isChecked());
    QCOMPARE(form->values().value(QStringLiteral("startsAt")).toString(), picker->choices().at(1).value);
    QCOMPARE(a11y::role(choice(picker, QStringLiteral("9:15 a. m."))), QAccessible::RadioButton);

    // Enter on a chosen time submits the form rather than choosing.
    QSignalSpy submitted(form, &Form::submitted);
    // Return on the chosen chip submits the form with the chosen value instead of choosing again.
    QTest::keyClick(choice(picker, QStringLiteral("9:15 a. m.")), Qt::Key_Return);
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted.at(0).at(0).toMap().value(QStringLiteral("startsAt")).toString(), picker->choices().at(1).value);

    // The grid is one stop on the way through the form: Tab leaves it for the next control,
    // Shift+Tab comes back to the chosen time.
    auto *save = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"), ButtonVariant::Primary, form);
    layout->addWidget(save);
    // Waits for layout to show the new button, so it can take the focus.
    QTRY_VERIFY(save->isVisible());
    // Tab leaves the whole grid for the next control in a single step.
    QTest::keyClick(choice(picker, QStringLiteral("9:15 a. m.")), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Backtab);
    // Backtab lands on the chosen chip, not on the last chip of the grid.
    QCOMPARE(QApplication::focusWidget(), choice(picker, QStringLiteral("9:15 a. m.")));

    picker->setError(QStringLiteral("Elige un horario"));
    QVERIFY(findByText(&w.root, QStringLiteral("Elige un horario")));
    // An error set on the picker is announced as an alert.
    QCOMPARE(a11y::role(findByText(&w.root, QStringLiteral("Elige un horario"))), QAccessible::AlertMessage);
}

void KitTest::slotPickerForgetsTheChoiceOnANewRequestOrReload()
{
    ScriptedTimes loads;
    Window w;
    auto *picker = w.add(new SlotPicker(loads.loader()));
    QVERIFY(w.show());
    QSignalSpy values(picker, &SlotPicker::valueChanged);
    picker->setRequest(kMondayRequest);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QVERIFY(picker->setValue(picker->choices().at(1).value));
    const QString chosen = picker->value();

    // The same times come back for another day, yet the choice is forgotten.
    picker->setRequest(kTuesday);
    // A request for another day clears the choice and the shown chips at once, before any answer.
    QCOMPARE(picker->value(), QString());
    QCOMPARE(picker->state(), SlotPicker::State::Loading);
    QVERIFY(shownChoices(picker).isEmpty());
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QCOMPARE(picker->value(), QString());
    // The second call carried the Tuesday request.
    QCOMPARE(loads.request(1), kTuesday);

    // The same request again asks nothing; reload() asks again and forgets the choice (a
    // taken slot, a successful move).
    QVERIFY(picker->setValue(chosen));
    // An equal request makes no call: after settling, the count is still 2.
    picker->setRequest(kTuesday);
    QVERIFY(loads.settle());
    QCOMPARE(picker->state(), SlotPicker::State::Ready);
    QCOMPARE(loads.calls(), 2);
    // reload asks again for the same request and clears the choice straight away.
    picker->reload();
    QCOMPARE(picker->value(), QString());
    QCOMPARE(picker->statusText(), QStringLiteral("Buscando horarios libres…"));
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QCOMPARE(loads.calls(), 3);
    QCOMPARE(picker->value(), QString());
    for (SlotChoice *c : picker->findChildren<SlotChoice *>())
        QVERIFY(!c->isChecked());
    // The last valueChanged reports the empty value.
    QCOMPARE(values.last().at(0).toString(), QString());
}

void KitTest::slotPickerKeepsTheChoiceOnARefreshWhileOffered()
{
    ScriptedTimes loads;
    Window w;
    auto *picker = w.add(new SlotPicker(loads.loader()));
    QVERIFY(w.show());
    picker->setRequest(kMondayRequest);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m.", "9:30 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QVERIFY(picker->setValue(picker->choices().at(1).value));
    const QString chosen = picker->value();

    // A data change elsewhere refreshes the times; the grid stays meanwhile.
    notifyChanged();
    // A data change makes the picker ask again for the same request; QTRY waits for the call to be
    // made.
    QTRY_COMPARE(loads.calls(), 2);
    // During a refresh, unlike a new request or a reload, the state stays Ready and the three
    // chips stay shown.
    QCOMPARE(picker->state(), SlotPicker::State::Ready);
    QCOMPARE(shownChoices(picker).size(), 3);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m."})));
    QTRY_COMPARE(shownChoices(picker).size(), 2);
    // The chosen time has the same value in the two-entry answer, so the choice survives the
    // refresh.
    QCOMPARE(picker->value(), chosen);
    QVERIFY(choice(picker, QStringLiteral("9:15 a. m."))->isChecked());

    // Once the chosen time is no longer offered, the choice goes.
    notifyChanged();
    QVERIFY(loads.answerNext(times({"9:00 a. m."})));
    QTRY_COMPARE(shownChoices(picker).size(), 1);
    // Only the first time is left, so the choice is cleared.
    QCOMPARE(picker->value(), QString());
}

void KitTest::slotPickerDropsAnswersOfOlderRequests()
{
    ScriptedTimes loads;
    Window w;
    auto *picker = w.add(new SlotPicker(loads.loader()));
    QVERIFY(w.show());
    picker->setRequest(kMondayRequest);
    // QTRY waits until the worker has registered the call.
    QTRY_COMPARE(loads.calls(), 1);
    picker->setRequest(kTuesday);
    QTRY_COMPARE(loads.calls(), 2);
    // Monday's answer arrives after Tuesday was asked: it is never shown.
    QVERIFY(loads.answerNext(times({"8:00 a. m."})));
    QVERIFY(loads.settle());
    // After Monday's answer has been delivered, the picker is still loading for Tuesday.
    QCOMPARE(picker->state(), SlotPicker::State::Loading);
    QVERIFY(shownChoices(picker).isEmpty());
    QVERIFY(loads.answerNext(times({"3:00 p. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QCOMPARE(shownChoices(picker), QStringList{QStringLiteral("3:00 p. m.")});

    // Becoming incomplete drops what is on its way and shows the hint again.
    picker->setRequest(kMondayRequest);
    // A zero in the first field makes the request incomplete; the Monday load just started is
    // dropped when its answer arrives.
    picker->setRequest({0, QStringLiteral("r1"), QStringLiteral("2026-12-14"), QString()});
    QVERIFY(loads.answerNext(times({"8:00 a. m."})));
    QVERIFY(loads.settle());
    QCOMPARE(picker->state(), SlotPicker::State::Idle);
    QCOMPARE(picker->statusText(), QStringLiteral("Elige la duración y la fecha."));
    QVERIFY(shownChoices(picker).isEmpty());
}

void KitTest::slotPickerStates_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("role");
    // An empty answer is Ready with no chips and a status message.
    QTest::newRow("no free time") << "empty" << int(SlotPicker::State::Ready)
                                  << "No hay horarios libres ese día. Prueba con otro día." << int(QAccessible::StatusBar);
    // An answer carrying an error message shows that message as an alert.
    QTest::newRow("an error answered") << "error" << int(SlotPicker::State::Error)
                                       << "Tu sesión terminó. Vuelve a ingresar." << int(QAccessible::AlertMessage);
    // A loader that throws gets the picker's own message instead.
    QTest::newRow("the load itself failed") << "throw" << int(SlotPicker::State::Error)
                                            << "No pudimos cargar los horarios. Intenta de nuevo." << int(QAccessible::AlertMessage);
}

void KitTest::slotPickerStates()
{
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(int, role);
    ScriptedTimes loads;
    Window w;
    auto *picker = w.add(new SlotPicker(loads.loader()));
    QVERIFY(w.show());
    picker->setRequest(kMondayRequest);
    // The error row answers with no times and the message as the second field; the other rows
    // answer with an empty result.
    const FreeTimes given = answer == QLatin1String("error") ? FreeTimes{{}, QStringLiteral("Tu sesión terminó. Vuelve a ingresar.")} : FreeTimes{};
    // For the throw row, the call is also marked to fail, so the loader throws instead of
    // returning.
    QVERIFY(loads.answerNext(given, answer == QLatin1String("throw")));
    QTRY_COMPARE(int(picker->state()), state);
    QCOMPARE(picker->statusText(), text);
    QWidget *shown = findByText(&w.root, text);
    QVERIFY(shown);
    QCOMPARE(int(a11y::role(shown)), role);
    QVERIFY(shownChoices(picker).isEmpty());
    QCOMPARE(picker->value(), QString());
}

void KitTest::slotPickerColumnsFollowTheWindow()
{
    // At 390 pixels three chips fit per row and at 700 four, so seven times take (7 + 3 - 1) / 3 =
    // 3 rows and (7 + 4 - 1) / 4 = 2 rows.
    for (const auto &[width, columns] : {std::pair{390, 3}, std::pair{700, 4}}) {
        // A fresh loader and window for each width, so each picker lays out on its own.
        ScriptedTimes loads;
        Window w(width);
        auto *picker = w.add(new SlotPicker(loads.loader()));
        QVERIFY(w.show());
        picker->setRequest(kMondayRequest);
        QVERIFY(loads.answerNext(times({"1", "2", "3", "4", "5", "6", "7"})));
        QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
        // Lets the chip layout run before positions are read.
        QApplication::processEvents();
        QSet<int> rowTops;
        QSet<int> columnLefts;
        for (SlotChoice *c : picker->findChildren<SlotChoice *>()) {
            rowTops.insert(c->y());
            columnLefts.insert(c->x());
        }
        QCOMPARE(columnLefts.size(), columns);
        QCOMPARE(rowTops.size(), (7 + columns - 1) / columns);
    }
}

void KitTest::slotPickerFitsWholeLabelsToItsWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    // roomWidth is a fixed width for the picker's parent; zero lets the picker take the window's
    // width.
    QTest::addColumn<int>("roomWidth"); // 0: the picker fills the window
    QTest::addColumn<int>("columns");
    // The move form's right column in a wide window: narrow room in a wide window.
    QTest::newRow("narrow column of a wide window") << 1280 << 230 << 2;
    QTest::newRow("phone") << 390 << 0 << 3;
    QTest::newRow("wide form") << 1280 << 720 << 4;
    // Never more than four columns, even with room for more.
    QTest::newRow("more room than four need") << 1280 << 1200 << 4;
}

void KitTest::slotPickerFitsWholeLabelsToItsWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, roomWidth);
    QFETCH(int, columns);
    ScriptedTimes loads;
    Window w(windowWidth);
    auto *room = w.add(new QWidget);
    if (roomWidth > 0)
        room->setFixedWidth(roomWidth);
    auto *roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    auto *picker = new SlotPicker(loads.loader(), QStringLiteral("startsAt"), room);
    roomLayout->addWidget(picker);
    QVERIFY(w.show());
    picker->setRequest(kMondayRequest);
    // Twelve labels of differing widths; the widest of them set how wide a chip must be.
    QVERIFY(loads.answerNext(times({"9:45 a. m.", "10:00 a. m.", "10:15 a. m.", "11:30 a. m.", "11:45 a. m.",
                                    "12:00 p. m.", "12:15 p. m.", "12:30 p. m.", "12:45 p. m.", "1:00 p. m.", "1:15 p. m.",
                                    "1:30 p. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    // Waits until all twelve chips are shown and have a width, that is, until layout has run.
    QTRY_VERIFY(shownChoices(picker).size() == 12 && choice(picker, QStringLiteral("9:45 a. m."))->width() > 0);
    QApplication::processEvents();

    QList<SlotChoice *> chips;
    QSet<int> columnLefts;
    // Chips are gathered in the order of choices(), which is the grid's order.
    for (const FreeTime &t : picker->choices()) {
        SlotChoice *chip = choice(picker, t.label);
        QVERIFY(chip);
        chips.append(chip);
        columnLefts.insert(chip->x());
        // Every label fits whole inside its chip and the chip inside the picker.
        const int needed = QFontMetrics(chip->font()).horizontalAdvance(chip->text()) + SlotChoice::kTextInset;
        QVERIFY2(chip->width() >= needed, qPrintable(QStringLiteral("%1: %2 < %3").arg(chip->text()).arg(chip->width()).arg(needed)));
        // The chip's geometry mapped into the picker must lie wholly inside it, so no chip spills
        // over.
        QVERIFY(picker->rect().contains(chip->geometry().translated(chip->parentWidget()->mapTo(picker, QPoint()))));
    }
    QCOMPARE(columnLefts.size(), columns);

    // Up and Down move the choice by one row of the grid as it stands.
    chips[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips[1], Qt::Key_Space);
    QTest::keyClick(chips[1], Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), chips[1 + columns]);
    QCOMPARE(picker->value(), picker->choices().at(1 + columns).value);
    QTest::keyClick(chips[1 + columns], Qt::Key_Down);
    QCOMPARE(picker->value(), picker->choices().at(1 + 2 * columns).value);
    // Two Up presses retrace the same rows back to the second chip.
    QTest::keyClick(chips[1 + 2 * columns], Qt::Key_Up);
    QTest::keyClick(chips[1 + columns], Qt::Key_Up);
    QCOMPARE(picker->value(), picker->choices().at(1).value);
    QCOMPARE(QApplication::focusWidget(), chips[1]);
}

void KitTest::slotPickerHoldsFocusAcrossAReload()
{
    ScriptedTimes loads;
    Window w;
    auto *form = w.add(new Form);
    auto *layout = new QVBoxLayout(form);
    auto *picker = new SlotPicker(loads.loader(), QStringLiteral("startsAt"), form);
    auto *save = new SubmitButton(QStringLiteral("Guardar cita"), QStringLiteral("Guardando…"), ButtonVariant::Primary, form);
    layout->addWidget(picker);
    layout->addWidget(save);
    QVERIFY(w.show());
    picker->setRequest(kMondayRequest);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:15 a. m.", "9:30 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    QVERIFY(picker->setValue(picker->choices().at(1).value));

    // With times on show, the chosen one takes the focus.
    save->setFocus(Qt::TabFocusReason);
    // With times shown, takeFocus gives the focus to the chosen chip.
    picker->takeFocus();
    QCOMPARE(QApplication::focusWidget(), choice(picker, QStringLiteral("9:15 a. m.")));

    // A reload empties the grid: the picker holds the focus until the new times are there, then
    // the first of them has it.
    picker->reload();
    // The chips are gone during the reload, so the picker keeps the focus itself.
    QCOMPARE(QApplication::focusWidget(), picker);
    QVERIFY(loads.answerNext(times({"9:00 a. m.", "9:30 a. m."})));
    QTRY_COMPARE(picker->state(), SlotPicker::State::Ready);
    // reload cleared the choice, so the first of the new chips receives the focus.
    QCOMPARE(QApplication::focusWidget(), choice(picker, QStringLiteral("9:00 a. m.")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab from that chip leaves the grid for the save button.
    QCOMPARE(QApplication::focusWidget(), save);
}

// --- links ------------------------------------------------------------------------------------

void KitTest::externalTargetsGoToTheSystem_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("external");
    QTest::newRow("call") << "tel:+50761234567" << true;
    QTest::newRow("web page") << "https://vorna.app/reservar/?n=el-corte" << true;
    QTest::newRow("route") << "/app/clientes/ficha/?id=8-123-4567" << false;
    // A colon later in a route's query does not make the route external.
    QTest::newRow("route with a colon in its query") << "/app/agenda/cita/?id=a:b" << false;
}

void KitTest::externalTargetsGoToTheSystem()
{
    QFETCH(QString, target);
    QFETCH(bool, external);
    // isExternalLink is checked on its own before the same target goes through a link.
    QCOMPARE(isExternalLink(target), external);

    LinkRecorder links;
    Window w;
    auto *link = w.add(new RouteLink(QStringLiteral("Abrir"), target));
    QVERIFY(w.show());
    // External targets reach the handlers LinkRecorder installs and routes reach its navigator;
    // each target goes to one of the two, never both.
    link->click();
    QCOMPARE(links.urls, external ? QStringList{target} : QStringList{});
    QCOMPARE(links.routes, external ? QStringList{} : QStringList{target});
}

void KitTest::linkCardReadsAsOneLink()
{
    LinkRecorder links;
    Window w;
    // The call link takes the bare number; pressing it hands tel: with that number to the system.
    auto *call = w.add(new TelLink(QStringLiteral("Llamar · 6123-4567"), QStringLiteral("+50761234567")));
    auto *visit = w.add(new LinkCard(QStringLiteral("Lunes 14 de diciembre, 9:00 a. m."), QStringLiteral("/app/agenda/cita/?id=a1")));
    visit->setDetail(QStringLiteral("Corte degradado · Luis"));
    visit->setTrailing(new Pill(QStringLiteral("Confirmada"), PillTone::Primary));
    QVERIFY(w.show());

    // The card's accessible name joins title, detail and the trailing pill's text with a comma and
    // space, so the whole card is read as one link.
    QCOMPARE(findByAccessibleName(&w.root, QStringLiteral("Lunes 14 de diciembre, 9:00 a. m., Corte degradado · Luis, Confirmada"),
                                  QAccessible::Link),
             visit);
    QCOMPARE(a11y::role(call), QAccessible::Link);
    visit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(visit, Qt::Key_Return);
    call->setFocus(Qt::TabFocusReason);
    QTest::keyClick(call, Qt::Key_Return);
    // The card navigates in the app and the call link goes to the system; neither ends up in the
    // other's list.
    QCOMPARE(links.routes, QStringList{QStringLiteral("/app/agenda/cita/?id=a1")});
    QCOMPARE(links.urls, QStringList{QStringLiteral("tel:+50761234567")});
}

// --- dialog, tabs, search, expander -------------------------------------------------------------

void KitTest::dialogTrapsFocusAndGivesItBack()
{
    Window w;
    auto *opener = w.add(new QPushButton(QStringLiteral("Libre")));
    auto *behind = w.add(new QPushButton(QStringLiteral("Día siguiente")));
    auto *dialog = new ModalDialog(QStringLiteral("9:00 a. m. con Luis"), &w.root);
    // The dialog is found below by this name, not by the text given to its constructor.
    dialog->setDialogName(QStringLiteral("Apartar cita"));
    auto *box = new CheckBox(QStringLiteral("Corte de cabello"), dialog);
    auto *name = new QLineEdit(dialog);
    auto *book = new QPushButton(QStringLiteral("Apartar cita"), dialog);
    for (QWidget *widget : {static_cast<QWidget *>(box), static_cast<QWidget *>(name), static_cast<QWidget *>(book)})
        dialog->body()->addWidget(widget);
    // The opener's click opens the dialog, so Return and Space on the opener both reach open.
    QObject::connect(opener, &QPushButton::clicked, dialog, &ModalDialog::open);
    QVERIFY(w.show());

    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Return);
    QVERIFY(dialog->isOpen());
    QCOMPARE(findByAccessibleName(&w.root, QStringLiteral("Apartar cita"), QAccessible::Dialog), dialog);
    // On opening, the focus goes to the first control in the body.
    QVERIFY(box->hasFocus());

    // Tab goes round the dialog's own controls, the close button included, never behind it.
    QList<QWidget *> visited;
    // Four Tabs from the check box visit the line edit, the button, the close button and then the
    // check box again.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    QCOMPARE(visited, (QList<QWidget *>{name, book, dialog->closeButton(), box}));
    // Backtab from the first control wraps to the close button.
    QTest::keyClick(box, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog->closeButton());
    QVERIFY(!behind->hasFocus());
    // The close button's accessible name is Cerrar.
    QCOMPARE(a11y::name(dialog->closeButton()), QStringLiteral("Cerrar"));

    QSignalSpy closed(dialog, &ModalDialog::closed);
    name->setFocus(Qt::TabFocusReason);
    // Escape from any control closes the dialog, emits closed once and returns the focus to the
    // opener.
    QTest::keyClick(name, Qt::Key_Escape);
    QVERIFY(!dialog->isOpen());
    QCOMPARE(closed.size(), 1);
    QVERIFY(opener->hasFocus());

    // The close button closes it too.
    QTest::keyClick(opener, Qt::Key_Space);
    QVERIFY(dialog->isOpen());
    dialog->closeButton()->setFocus(Qt::TabFocusReason);
    // Return on the close button closes the dialog and emits closed a second time.
    QTest::keyClick(dialog->closeButton(), Qt::Key_Return);
    QVERIFY(!dialog->isOpen());
    QCOMPARE(closed.size(), 2);
}

void KitTest::tabsMoveWithArrowKeys()
{
    Window w;
    auto *tabs = w.add(new TabBar(QStringLiteral("Vistas")));
    tabs->addTab(QStringLiteral("Chat"));
    tabs->addTab(QStringLiteral("Horario"));
    QVERIFY(w.show());
    QCOMPARE(findByAccessibleName(&w.root, QStringLiteral("Vistas"), QAccessible::PageTabList), tabs);
    QCOMPARE(a11y::role(tabs->tab(0)), QAccessible::PageTab);
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(tabs->tab(0)->isChecked());

    QSignalSpy changed(tabs, &TabBar::currentChanged);
    tabs->tab(0)->setFocus(Qt::TabFocusReason);
    // Right moves both the selection and the focus to the next tab.
    QTest::keyClick(tabs->tab(0), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(tabs->tab(1)->hasFocus());
    QVERIFY(!tabs->tab(0)->isChecked());
    QTest::keyClick(tabs->tab(1), Qt::Key_Right); // round to the first
    QCOMPARE(tabs->currentIndex(), 0);
    // Choosing the chosen tab again neither unchecks it nor announces a change.
    QTest::keyClick(tabs->tab(0), Qt::Key_Space);
    QVERIFY(tabs->tab(0)->isChecked());
    // Two changes, to 1 and back to 0; Space on the current tab reports nothing.
    QCOMPARE(changed.size(), 2);
}

void KitTest::searchFormSubmitsWithEnter()
{
    Window w;
    auto *search = w.add(new SearchForm(QStringLiteral("q"), QStringLiteral("Buscar cliente"), QStringLiteral("Nombre, cédula o celular")));
    QVERIFY(w.show());
    // The input is found by the accessible name given as the second argument.
    auto *input = qobject_cast<QLineEdit *>(findByAccessibleName(&w.root, QStringLiteral("Buscar cliente")));
    QCOMPARE(input, search->input());
    QSignalSpy searched(search, &SearchForm::searched);
    // The search form is also a Form, so the same submission emits submitted with the field map
    // and searched with the text.
    QSignalSpy submitted(search, &Form::submitted);
    input->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(input, QStringLiteral("Castillo"));
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched.at(0).at(0).toString(), QStringLiteral("Castillo"));
    QCOMPARE(submitted.at(0).at(0).toMap().value(QStringLiteral("q")).toString(), QStringLiteral("Castillo"));

    // Tab moves from the input to the form's button, and Return there searches a second time with
    // the same text.
    QTest::keyClick(input, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), search->button());
    QTest::keyClick(search->button(), Qt::Key_Return);
    QCOMPARE(searched.size(), 2);
}

void KitTest::expanderOpensFromTheKeyboard()
{
    Window w;
    auto *expander = w.add(new Expander(QStringLiteral("Cambiar fecha u hora")));
    auto *inside = new QPushButton(QStringLiteral("Guardar el cambio"));
    expander->body()->addWidget(inside);
    QVERIFY(w.show());
    // Collapsed at first, so the body's button is not visible.
    QVERIFY(!inside->isVisible());
    auto *summary = qobject_cast<QAbstractButton *>(findByText(&w.root, QStringLiteral("Cambiar fecha u hora")));
    QCOMPARE(summary, expander->summary());
    // Queries the accessible state on each call, so each check reads the summary as it is at that
    // moment.
    const auto state = [summary] { return QAccessible::queryAccessibleInterface(summary)->state(); };
    // The summary reports expandable and collapsed, and it is not reported as checked even though
    // it toggles.
    QVERIFY(state().expandable && state().collapsed && !state().expanded && !state().checked);
    summary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(summary, Qt::Key_Return);
    QVERIFY(expander->isExpanded());
    QVERIFY(inside->isVisible());
    QVERIFY(state().expanded && !state().collapsed);
    // Once expanded, Tab goes from the summary into the body.
    QTest::keyClick(summary, Qt::Key_Tab);
    QVERIFY(inside->hasFocus());
    // Backtab returns to the summary before Space collapses the expander again.
    QTest::keyClick(inside, Qt::Key_Backtab);
    QTest::keyClick(summary, Qt::Key_Space);
    QVERIFY(!expander->isExpanded());
    QVERIFY(!inside->isVisible());
}

VORNA_TEST_MAIN(KitTest)
#include "kit_test.moc"
