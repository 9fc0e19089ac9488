#pragma once
// The rows of the customer list for one search: at most 50 links to customer cards in the order
// of the list, the line saying that only the first 50 show, or the box saying that nobody (or no
// one yet) is there. The rows are kept and filled again for every search instead of being built
// anew, so a keystroke changes texts and visibility only.

#include <QList>
#include <QString>
#include <QWidget>

namespace vorna {

class CustomerDirectory;
class InitialsBadge;
class LinkCard;
class StatusLine;
class WrapLabel;

class CustomerRows : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowLimit = 50;
    static inline const QString kStillLoading =
        QStringLiteral("Todavía estamos cargando tus clientes. La búsqueda sigue en cuanto estén todos.");

    explicit CustomerRows(QWidget *parent = nullptr);

    // Shows the customers that match `search`, the first 50 of them.
    void showMatches(const CustomerDirectory &customers, const QString &search);
    // While only the list's first rows have arrived: those rows for a blank search; for any other
    // search no rows but the box saying that the customers are still loading.
    void showFirstRows(const CustomerDirectory &firstRows, const QString &search);
    // How many customer rows are on show.
    int shownRows() const { return m_shown; }

private:
    struct Row {
        LinkCard *card;
        InitialsBadge *badge;
    };
    Row &row(int i);

    QList<Row> m_rows;
    int m_shown = 0;
    QWidget *m_emptyBox;
    WrapLabel *m_emptyText;
    StatusLine *m_capLine;
};

} // namespace vorna
