/*
 * Builds the failed-sale screen from m_dataList. The screen is a scrolled page holding a white
 * table with one FaileTableViewCell per row, an edge artwork under the table, and two buttons that
 * pop the navigation stack. Every size scales from a 320-point-wide design by s = screen width /
 * 320, so on a 640-wide screen a row is 100 pixels high. setDataList must be called before the
 * view loads, because viewDidLoad reads m_dataList once to size the page and create the cells.
 * Each cell cuts its own value to two lines through setContent.
 */
#include "TransFaileViewController.h"
#include "NavigationController.h"
#include "ResultArtwork.h"
#include "TitleBarView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>

// Lays out a row 50·s high. The title sits at x = 15·s with a fixed width of 100. The value fills
// what remains of the width after 30·s of margins and the title. A 1-pixel divider lies on the
// row's last pixel.
FaileTableViewCell::FaileTableViewCell(double s, int w, QWidget* parent)
    : QWidget(parent)
{
    const int rowH = int(50 * s);
    const int font = int(16 * s);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setGeometry(int(15 * s), 0, 100, rowH);
    m_titleLabel->setStyleSheet(QStringLiteral("color:rgb(74,74,74);font-size:%1px;background:transparent").arg(font));
    m_contentLabel = new QLabel(this);
    m_contentLabel->setGeometry(int(15 * s) + 100, 0, w - int(30 * s) - 100, rowH);
    // The lines are broken by setContent, which knows the font from here.
    QFont contentFont = m_contentLabel->font();
    // The pixel size is put on the QFont as well, because the style sheet alone would not reach
    // the QTextLayout and QFontMetrics measurements in setContent.
    contentFont.setPixelSize(font);
    m_contentLabel->setFont(contentFont);
    m_contentLabel->setStyleSheet(QStringLiteral("color:black;background:transparent"));
    auto* line = new QWidget(this);
    line->setGeometry(0, rowH - 1, w - int(30 * s), 1);
    line->setStyleSheet(QStringLiteral("background:rgb(240,240,240)"));
}

void FaileTableViewCell::setContent(const QString& text)
{
    // At most two lines fit the row: a longer value keeps its first line and
    // ends its second in "…", instead of wrapping on past the row's top and
    // bottom edges.
    QString flat = text;
    // Both kinds of line ending become QChar::LineSeparator, so QTextLayout forces a break inside
    // one paragraph. "\r\n" is replaced first so that its '\r' is not left behind.
    flat.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int width = m_contentLabel->contentsRect().width();
    QTextLayout layout(flat, m_contentLabel->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    layout.beginLayout();
    // At most kMaxLines + 1 lines are laid out. A third line only has to exist to prove the value
    // overflows, so the rest of a long text is never laid out.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < kMaxLines + 1;
         line = layout.createLine()) {
        line.setLineWidth(width);
        lines << line;
    }
    layout.endLayout();
    // With one line or none the value fits the row, so the original text is shown with its own
    // line endings.
    if (lines.size() <= 1) {
        m_contentLabel->setText(text);
        return;
    }
    // Takes a line's slice of flat and trims trailing spaces and separators, since a forced break
    // leaves its separator at the end of the line.
    auto lineText = [&flat](const QTextLine& line) {
        QString t = flat.mid(line.textStart(), line.textLength());
        while (!t.isEmpty() && (t.back().isSpace() || t.back() == QChar::LineSeparator))
            t.chop(1);
        return t;
    };
    QString second = lineText(lines[1]);
    // This branch runs only when a third line was laid out. The second row then takes all text
    // from the start of the second line, with separators turned into spaces, and elides it at the
    // right to the label width. A value that wraps to four lines shows line one, then line two
    // running into "…".
    if (lines.size() > kMaxLines) {
        QString rest = flat.mid(lines[1].textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        second = QFontMetrics(m_contentLabel->font()).elidedText(rest, Qt::ElideRight, width);
    }
    m_contentLabel->setText(lineText(lines[0]) + QLatin1Char('\n') + second);
}

TransFaileViewController::TransFaileViewController(const QString& title, QObject* parent)
    : BaseViewController(title, TitleBarButtonNone, parent)
{
}

// Page height is 50·s per row plus 230·s for the margins, the edge and the two buttons. With 3
// rows on a 320-wide screen, s = 1 gives 3·50 + 230 = 380.
int TransFaileViewController::contentHeight() const
{
    const double s = ViewController::screenSize().width() / 320.0;
    return int(m_dataList.size() * 50 * s + 230 * s);
}

void TransFaileViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget* v = view();
    const QSize screen = ViewController::screenSize();
    const int w = screen.width();
    const double s = w / 320.0;
    const int top = TitleBarView::kHeight;

    // The scroll area fills the space below the title bar. Its scroll bars are hidden, but the
    // page still scrolls when it is taller than the screen.
    m_scrollView = new QScrollArea(v);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setGeometry(0, top, w, screen.height() - top);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setStyleSheet(QStringLiteral("background:rgb(237,248,254)"));
    // The page's fixed height from contentHeight is what gives the scroll area its scroll range.
    page->setFixedSize(w, contentHeight());

    const int rows = int(m_dataList.size());
    const int tableH = int(rows * 50 * s);
    m_tableView = new QWidget(page);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setGeometry(int(10 * s), int(10 * s), w - int(20 * s), tableH);
    m_tableView->setStyleSheet(QStringLiteral("background:white;border-radius:6px"));
    for (int i = 0; i < rows; ++i) {
        const QStringList& row = m_dataList.at(i);
        auto* cell = new FaileTableViewCell(s, w, m_tableView);
        cell->setGeometry(0, int(i * 50 * s), m_tableView->width(), int(50 * s));
        // QStringList::value returns an empty string past the end, so a row with fewer than two
        // entries shows an empty title or value instead of failing.
        cell->titleLabel()->setText(QStringLiteral("%1:").arg(row.value(0)));
        cell->setContent(row.value(1));
        m_cells << cell;
    }
    auto* edge = new QLabel(page);
    // The edge starts 5·s above the table's bottom and reaches 3·s past each side, so it covers
    // the table's bottom corners.
    edge->setGeometry(int(7 * s), int(10 * s) + tableH - int(5 * s), m_tableView->width() + int(6 * s), int(30 * s));
    edge->setPixmap(ResultArtwork::image(QStringLiteral("img_line"), edge->size()));
    edge->setStyleSheet(QStringLiteral("background:transparent"));

    m_backButton = ResultArtwork::solidButton(QStringLiteral("返回并重新收款"), QColor(109, 109, 109), Qt::white, 20, page);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    // Each button is placed relative to the bottom of the widget above it; bottom() + 1 is the
    // first pixel below that widget.
    m_backButton->setGeometry(int(10 * s), edge->geometry().bottom() + 1 + int(20 * s), w - int(20 * s), int(48 * s));
    connect(m_backButton, &QPushButton::clicked, this, &TransFaileViewController::onPressBackButton);
    m_giveupButton = ResultArtwork::solidButton(QStringLiteral("放弃本次交易"), QColor(0, 92, 162), Qt::white, 20, page);
    m_giveupButton->setObjectName(QStringLiteral("giveupButton"));
    m_giveupButton->setGeometry(int(10 * s), m_backButton->geometry().bottom() + 1 + int(12 * s), w - int(20 * s),
                                int(48 * s));
    connect(m_giveupButton, &QPushButton::clicked, this, &TransFaileViewController::onPressGiveupButton);
    m_scrollView->setWidget(page);
}

void TransFaileViewController::onPressBackButton()
{
    // Without a navigation controller the tap does nothing.
    auto* nav = navigationController();
    if (!nav)
        return;
    // The amount keypad stands at index 1; a shorter stack has only its root to go to.
    if (nav->viewControllers().size() >= 2)
        nav->popToIndex(1, true);
    else
        nav->popToRootViewControllerAnimated(true);
}

void TransFaileViewController::onPressGiveupButton()
{
    // Pops the whole stack down to its root, which drops the amount keypad as well.
    if (auto* nav = navigationController())
        nav->popToRootViewControllerAnimated(true);
}
