// The shared scrolling page and the dialog's scrolling body, in a real window at the sizes people
// use: a page or dialog whose content fits shows no scroll bar, and one that does not fit scrolls
// to its very end, the last control whole in view.

#include "ui/elements/expander.h"
#include "tests/testmain.h"
#include "ui/elements/loadview.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/pageheader.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"

#include "uitest.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <tuple>

using namespace vorna;
using namespace vorna::test;

namespace {

const QString kParagraph = QStringLiteral(
    "Si tienes más de un barbero, agrégalos: tu página de reservas mostrará la agenda de cada uno y en la agenda "
    "verás con quién es cada cita.");

// Fills `layout` the way the settings screens do: a muted paragraph, then `cards` cards of a
// title, a wrapping paragraph and a button, a closed expander holding a tall form, and the
// button that ends the page, which it returns.
QPushButton *fill(QVBoxLayout *layout, QWidget *parent, int cards)
{
    layout->setSpacing(16);
    layout->addWidget(styledText(kParagraph, nullptr, parent, "muted"));
    for (int i = 0; i < cards; ++i) {
        QFrame *box = card(parent);
        cardColumn(box)->addWidget(styledText(QStringLiteral("Barbero %1").arg(i + 1), "cardTitle", box));
        cardColumn(box)->addWidget(styledText(kParagraph, "small", box, "muted"));
        cardColumn(box)->addWidget(new QPushButton(QStringLiteral("Editar"), box));
        layout->addWidget(box);
    }
    auto *adder = new Expander(QStringLiteral("Agregar barbero"), Expander::Tone::Normal, parent);
    for (int i = 0; i < 12; ++i)
        adder->body()->addWidget(styledText(kParagraph, nullptr, adder));
    layout->addWidget(adder);
    auto *last = new QPushButton(QStringLiteral("Guardar"), parent);
    layout->addWidget(last);
    return last;
}

void showAt(QWidget *window, const QSize &size)
{
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Let the layouts and the scroll area settle.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void checkScrolling(QScrollArea *scroll, QWidget *last, bool long_)
{
    QScrollBar *bar = scroll->verticalScrollBar();
    if (!long_) {
        QVERIFY2(!bar->isVisible(), qPrintable(QStringLiteral("content %1 high in a viewport %2 high")
                                                    .arg(scroll->widget()->height())
                                                    .arg(scroll->viewport()->height())));
        QVERIFY(wholeInView(scroll, last));
        return;
    }
    QVERIFY(bar->isVisible());
    QVERIFY(!wholeInView(scroll, last));
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QVERIFY2(wholeInView(scroll, last), qPrintable(QStringLiteral("last control at %1..%2 in a viewport %3 high")
                                                       .arg(last->mapTo(scroll->viewport(), QPoint(0, 0)).y())
                                                       .arg(last->mapTo(scroll->viewport(), QPoint(0, 0)).y() +
                                                            last->height())
                                                       .arg(scroll->viewport()->height())));
}

} // namespace

class ScrollPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installTheme(); }
    void pageScrollsOnlyWhenItsContentDoesNotFit_data();
    void pageScrollsOnlyWhenItsContentDoesNotFit();
    void dialogScrollsOnlyWhenItsContentDoesNotFit_data();
    void dialogScrollsOnlyWhenItsContentDoesNotFit();
};

namespace {
// Short and long content at the desktop size and on a phone; a page is tried with its fixed
// header and without.
void sizesAndLengths(bool withHeader)
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("header");
    const QList<std::tuple<const char *, QSize, int, bool>> rows = {
        {"wide, one card", {1280, 820}, 1, false}, {"wide, two cards", {1280, 820}, 2, false},
        {"wide, long", {1280, 820}, 14, true},     {"phone, one card", {390, 844}, 1, false},
        {"phone, long", {390, 844}, 8, true},
    };
    for (const auto &[name, size, cards, scrolls] : rows) {
        QTest::newRow(name) << size << cards << scrolls << false;
        if (withHeader)
            QTest::addRow("%s, header", name) << size << cards << scrolls << true;
    }
}
} // namespace

void ScrollPageTest::pageScrollsOnlyWhenItsContentDoesNotFit_data()
{
    sizesAndLengths(true);
}

void ScrollPageTest::pageScrollsOnlyWhenItsContentDoesNotFit()
{
    QFETCH(QSize, size);
    QFETCH(int, cards);
    QFETCH(bool, scrolls);
    QFETCH(bool, header);

    QWidget window;
    auto *screen = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(screen);
    window.layout()->setContentsMargins(0, 0, 0, 0);
    const ScreenPage page =
        buildScreenPage(screen, theme::kFormMaxWidth, {0, 16},
                        header ? new PageHeader(QStringLiteral("/app/ajustes/"), QStringLiteral("Barberos"),
                                                QStringLiteral("Volver a ajustes"))
                               : nullptr);
    page.view->showPage(LoadView::Page::Ready);
    QPushButton *last = fill(page.body(), page.inner(), cards);
    showAt(&window, size);
    checkScrolling(page.scroll, last, scrolls);
}

void ScrollPageTest::dialogScrollsOnlyWhenItsContentDoesNotFit_data()
{
    sizesAndLengths(false);
}

void ScrollPageTest::dialogScrollsOnlyWhenItsContentDoesNotFit()
{
    QFETCH(QSize, size);
    QFETCH(int, cards);
    QFETCH(bool, scrolls);

    QWidget window;
    auto *dialog = new ModalDialog(QStringLiteral("9:00 a. m. con Luis"), &window);
    dialog->setDialogName(QStringLiteral("Apartar cita"));
    dialog->setSubtitle(QStringLiteral("Lunes 14 de diciembre"));
    QPushButton *last = fill(dialog->body(), dialog, cards);
    showAt(&window, size);
    dialog->open();
    QCoreApplication::processEvents();
    auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    QVERIFY(scroll);
    checkScrolling(scroll, last, scrolls);
}

VORNA_TEST_MAIN(ScrollPageTest)
#include "scrollpage_test.moc"
