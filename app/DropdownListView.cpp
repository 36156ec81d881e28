/*
 * Builds a dropdown list: a QListWidget with a transparent background fills the widget, and a
 * BorderView raised above it paints a rounded grey outline while letting clicks pass through.
 * setContentArray stores the row models and rebuilds the items through reloadData, which adds one
 * centred item per model in array order and shrinks each name's font until it fits. A click maps
 * the item back to its index, and didSelectRow hands that model to the callback given to
 * sendValue, then hides the view, detaches it and schedules its deletion.
 */
#include "DropdownListView.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

namespace {
// Fixed height of every row in pixels, applied as each item's size hint.
constexpr int kRowHeight = 44;
// Pixel size each row's text starts at before it is shrunk to fit.
constexpr int kFontPixels = 17;

// The list's border, drawn over the rows as the platform draws a layer border.
class BorderView : public QWidget {
public:
    explicit BorderView(QWidget* parent)
        : QWidget(parent)
    {
        // Clicks fall through to the list rows below, even though this view is raised over them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(170, 170, 170), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel antialiased stroke on pixel centres, so its outer
        // half is not clipped at the widget's edge; the corner radius is 5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
};
} // namespace

DropdownListView::DropdownListView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dropdownList"));
    setGeometry(frame);
    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("dropdownTable"));
    // The list fills the widget in local coordinates; setGeometry(frame) has already placed the
    // widget in its parent.
    m_tableView->setGeometry(0, 0, frame.width(), frame.height());
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget{background:transparent;outline:none}"
                                              "QListWidget::item{background:white;color:black;"
                                              "border-bottom:1px solid rgb(200,199,204)}"
                                              "QListWidget::item:selected{background:rgb(217,217,217);color:black}"));
    // Created after the list and raised, so the border paints over the rows.
    auto* border = new BorderView(this);
    border->setGeometry(0, 0, frame.width(), frame.height());
    border->raise();
    // row() works as an index into m_contentArray because reloadData adds the items in array
    // order.
    connect(m_tableView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { didSelectRow(m_tableView->row(item)); });
}

void DropdownListView::setContentArray(const QList<DropdownModel>& rows)
{
    m_contentArray = rows;
    // Rows set after the list is shown show at once, so that a chosen row is the row seen.
    reloadData();
}

int DropdownListView::numberOfRows() const { return m_contentArray.size(); }

void DropdownListView::reloadData()
{
    m_tableView->clear();
    // Text is measured against the list width less a 16-pixel allowance; for example, a 200-pixel
    // list gives 184.
    const int textWidth = m_tableView->width() - 16;
    for (const auto& row : m_contentArray) {
        auto* item = new QListWidgetItem(row.name);
        item->setTextAlignment(Qt::AlignCenter);
        // The system font at 17, shrunk until the name fits the row.
        QFont f = font();
        int px = kFontPixels;
        f.setPixelSize(px);
        // The font shrinks one pixel at a time and stops at 8, so a very long name can still
        // overflow at 8 pixels.
        while (px > 8 && QFontMetrics(f).horizontalAdvance(row.name) > textWidth)
            f.setPixelSize(--px);
        item->setFont(f);
        item->setSizeHint(QSize(m_tableView->width(), kRowHeight));
        m_tableView->addItem(item);
    }
}

void DropdownListView::didSelectRow(int row)
{
    // Ignores indexes outside the rows, such as -1 from row() for an item that is not in the list.
    if (row < 0 || row >= m_contentArray.size())
        return;
    // The model is copied, so the callback gets a value that stays valid even if it replaces the
    // rows or the view goes away.
    const DropdownModel chosen = m_contentArray[row];
    if (m_back)
        m_back(chosen);
    hide();
    // Detaching removes the view from its parent's children at once, before it is destroyed.
    setParent(nullptr);
    // Deletion is deferred because this runs inside the list's itemClicked signal, and that list
    // is a child of this view.
    deleteLater();
}
