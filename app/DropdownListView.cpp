#include "DropdownListView.h"

#include <QFontMetrics>
#include <QListWidget>

namespace {
constexpr int kRowHeight = 44;
constexpr int kFontPixels = 17;
} // namespace

DropdownListView::DropdownListView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dropdownList"));
    setGeometry(frame);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#dropdownList{border:1px solid rgb(170,170,170);border-radius:5px;background:white}"));
    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("dropdownTable"));
    m_tableView->setGeometry(0, 0, frame.width(), frame.height());
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setStyleSheet(QStringLiteral("QListWidget{background:transparent;outline:none}"
                                              "QListWidget::item{background:white;color:black;"
                                              "border-bottom:1px solid rgb(200,199,204)}"
                                              "QListWidget::item:selected{background:rgb(217,217,217);color:black}"));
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
    const int textWidth = m_tableView->width() - 16;
    for (const auto& row : m_contentArray) {
        auto* item = new QListWidgetItem(row.name);
        item->setTextAlignment(Qt::AlignCenter);
        // The system font at 17, shrunk until the name fits the row.
        QFont f = font();
        int px = kFontPixels;
        f.setPixelSize(px);
        while (px > 8 && QFontMetrics(f).horizontalAdvance(row.name) > textWidth)
            f.setPixelSize(--px);
        item->setFont(f);
        item->setSizeHint(QSize(m_tableView->width(), kRowHeight));
        m_tableView->addItem(item);
    }
}

void DropdownListView::didSelectRow(int row)
{
    if (row < 0 || row >= m_contentArray.size())
        return;
    const DropdownModel chosen = m_contentArray[row];
    if (m_back)
        m_back(chosen);
    hide();
    setParent(nullptr);
    deleteLater();
}
