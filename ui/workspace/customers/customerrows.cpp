/*
 * Builds and refills the rows of the customer list. The constructor adds a card-styled empty box
 * and a cap line, both hidden. row() then grows a pool of link cards on demand and inserts each
 * one ahead of those two, so the layout reads rows, box, line. showMatches asks the directory for
 * at most kRowLimit matching indices, fills that many rows and hides the rest. showFirstRows hands
 * a blank search to showMatches; for any other search it hides every row and shows the
 * still-loading text. m_shown counts the rows currently filled.
 */
#include "ui/workspace/customers/customerrows.h"

#include "domain/identity.h"
#include "store/customerops.h"
#include "ui/elements/initialsbadge.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/routes.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QVBoxLayout>

namespace vorna {

namespace {

QVBoxLayout *rowsLayout(QWidget *w)
{
    // Only ever called with the CustomerRows itself, whose constructor gives it a QVBoxLayout, so
    // the static cast holds.
    return static_cast<QVBoxLayout *>(w->layout());
}

} // namespace

CustomerRows::CustomerRows(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerRows"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *box = new QFrame(this);
    box->setProperty("card", true);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    m_emptyText = new WrapLabel(QString(), box);
    m_emptyText->setProperty(theme::kTone, QStringLiteral("muted"));
    boxLayout->addWidget(m_emptyText);
    m_emptyBox = box;
    m_emptyBox->hide();
    layout->addWidget(m_emptyBox);

    m_capLine = new StatusLine(QStringLiteral("Mostramos los primeros ") + QString::number(kRowLimit) +
                                   QStringLiteral(". Escribe más para encontrar a quien buscas."),
                               StatusTone::Primary, this);
    m_capLine->hide();
    layout->addWidget(m_capLine);
}

CustomerRows::Row &CustomerRows::row(int i)
{
    // The pool grows up to index i and never shrinks. With two rows made, asking for row 3 creates
    // rows 2 and 3. New cards start hidden until showMatches fills and shows them.
    while (m_rows.size() <= i) {
        auto *card = new LinkCard(QString(), QString(), this);
        auto *badge = new InitialsBadge(QString(), 40);
        card->setLeading(badge);
        card->hide();
        // Rows go before the empty box and the cap line.
        rowsLayout(this)->insertWidget(int(m_rows.size()), card);
        m_rows.append(Row{card, badge});
    }
    return m_rows[i];
}

void CustomerRows::showFirstRows(const CustomerDirectory &firstRows, const QString &search)
{
    // A blank or all-space search can be answered from the first rows alone. Any other text would
    // match against a partial list.
    if (search.trimmed().isEmpty()) {
        showMatches(firstRows, search);
        // Only the first rows are there: the list does not end with them.
        m_emptyBox->hide();
        m_capLine->hide();
        return;
    }
    // Resetting the count keeps shownRows() at zero while the loading text is on show.
    m_shown = 0;
    for (Row &r : m_rows)
        r.card->hide();
    m_capLine->hide();
    m_emptyText->setText(kStillLoading);
    m_emptyBox->show();
}

void CustomerRows::showMatches(const CustomerDirectory &customers, const QString &search)
{
    // Indices into customers, at most kRowLimit of them, in the order find returns them.
    const QList<qsizetype> found = customers.find(search, kRowLimit);
    m_shown = int(found.size());
    for (int i = 0; i < m_shown; ++i) {
        const CustomerDirectory::Entry &c = customers.at(found[i]);
        Row &r = row(i);
        r.card->setTitle(c.name);
        r.card->setTarget(routes::customerCard(c.nationalId));
        r.card->setDetail(formatMobile(c.phone) + QStringLiteral(" · ") + c.nationalId);
        r.badge->setName(c.name);
        r.card->show();
    }
    // Rows left over from a longer earlier result are hidden, not deleted, so the next search
    // reuses them.
    for (qsizetype i = m_shown; i < m_rows.size(); ++i)
        m_rows[i].card->hide();

    if (m_shown == 0) {
        // This tests isEmpty, not trimmed. A search of only spaces that matches nobody gets the
        // no-match text.
        m_emptyText->setText(search.isEmpty()
                                 ? QStringLiteral("Todavía no tienes clientes. Aparecen aquí cuando agendas su "
                                                  "primera cita.")
                                 : QStringLiteral("No encontramos clientes con esa búsqueda."));
    }
    m_emptyBox->setVisible(m_shown == 0);
    // Also shown when exactly 50 match: the list does not count beyond the rows it draws.
    m_capLine->setVisible(m_shown == kRowLimit);
}

} // namespace vorna
