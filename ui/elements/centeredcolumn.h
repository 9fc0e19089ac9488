#pragma once
// A column of content no wider than a given width, centred in whatever space it gets (forms
// and lists read best at most ~720 wide). Heights that depend on the width (wrapping text) are
// worked out at the column's real width, not at the width of the space around it.

#include <QWidget>

class QVBoxLayout;

namespace vorna {

class CenteredColumn : public QWidget {
    Q_OBJECT

public:
    explicit CenteredColumn(int maxWidth, QWidget *parent = nullptr);

    // The column's own layout; add the content here.
    QVBoxLayout *content() const { return m_layout; }
    QWidget *inner() const { return m_inner; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    int innerWidth(int width) const;

    int m_maxWidth;
    QWidget *m_inner;
    QVBoxLayout *m_layout;
};

} // namespace vorna
