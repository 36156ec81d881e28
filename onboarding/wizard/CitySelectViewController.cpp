/*
 * Builds a scrollable city list grouped by province, with a tappable index strip down the right
 * edge. Tapping a city passes that city and its province to the callback set with sendValue, then
 * pops the controller. setProvinceListArray and setCityListArray must be called before the view
 * loads, because createUI, run from viewDidLoad, builds the groups and widgets once. Section s,
 * its header, its rows and index entry s all refer to position s of m_provinceListArray.
 * m_sectionHeaders keeps the header labels so the index strip can scroll to them.
 */
#include "CitySelectViewController.h"
#include "Gestures.h"
#include "NavigationController.h"
#include "WizardLaterViews.h"
#include "WizardViews.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Pixel sizes of the list: each city row is 44 high and each province header 26; the index strip
// is 30 wide, and rows stop short of it.
constexpr int kRowHeight = 44;
constexpr int kHeaderHeight = 26;
constexpr int kIndexWidth = 30;
} // namespace

CitySelectViewController::CitySelectViewController(QObject* parent)
    : ViewController(parent)
{
    setTitle(QStringLiteral("城市选择"));
    wizard::blueBar(this);
}

void CitySelectViewController::viewDidLoad()
{
    createUI();
}

int CitySelectViewController::numberOfRowsInSection(int section) const
{
    // value() returns an empty list for an out-of-range section, so the count is 0. It is also 0
    // for every section before createUI has grouped the cities.
    return int(m_detailCityListArray.value(section).size());
}

QString CitySelectViewController::titleForHeaderInSection(int section) const
{
    // An out-of-range section yields the name of a default-constructed Provincial rather than
    // failing.
    return m_provinceListArray.value(section).provincialname;
}

QString CitySelectViewController::indexTitle(const QString& provinceName)
{
    // A name shorter than two characters stands whole; an empty one as "#".
    const QString t = provinceName.left(2);
    // For example "Hebei" gives "He" and "X" gives "X".
    return t.isEmpty() ? QStringLiteral("#") : t;
}

QStringList CitySelectViewController::sectionIndexTitles() const
{
    // One title per province, in province order, so entry i matches section i. Two provinces whose
    // names start alike get equal titles, yet each entry still scrolls to its own section.
    QStringList out;
    for (const Provincial& p : m_provinceListArray)
        out << indexTitle(p.provincialname);
    return out;
}

void CitySelectViewController::createUI()
{
    // Cleared so that a second call regroups instead of appending a second set of groups. Each
    // province scans the whole city list. A city whose provincial matches no province is never
    // shown, and one whose provincial matches several provinces appears under each.
    m_detailCityListArray.clear();
    for (const Provincial& p : m_provinceListArray) {
        QList<City> cities;
        for (const City& c : m_cityListArray)
            if (c.provincial == p.provincial)
                cities << c;
        m_detailCityListArray << cities;
    }

    QWidget* v = view();
    v->setObjectName(QStringLiteral("cityView"));
    v->setStyleSheet(QStringLiteral("#cityView{background:white;}"));
    const int W = v->width();
    m_tableView = new QScrollArea(v);
    m_tableView->setObjectName(QStringLiteral("cityTable"));
    // The table fills the view below its top 64 pixels, using the view's size at load time.
    m_tableView->setGeometry(0, 64, W, v->height() - 64);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cityContent"));
    content->setStyleSheet(QStringLiteral("#cityContent{background:white;}"));
    // y runs down the content, adding a header and then that section's rows. With two provinces of
    // 3 and 1 cities it ends at 26+132+26+44 = 228.
    int y = 0;
    for (int s = 0; s < m_provinceListArray.size(); ++s) {
        auto* header = new QLabel(titleForHeaderInSection(s), content);
        header->setObjectName(QStringLiteral("citySection%1").arg(s));
        header->setGeometry(0, y, W, kHeaderHeight);
        header->setStyleSheet(QStringLiteral("background:rgb(240,240,240);color:rgb(100,100,100);font-size:14px;padding-left:15px;"));
        // Recorded so sectionForSectionIndexTitle can read each header's position.
        m_sectionHeaders << header;
        y += kHeaderHeight;
        const QList<City>& cities = m_detailCityListArray.at(s);
        for (int r = 0; r < cities.size(); ++r) {
            auto* row = new QLabel(cities.at(r).cityname, content);
            row->setObjectName(QStringLiteral("cityRow%1_%2").arg(s).arg(r));
            row->setGeometry(0, y, W - kIndexWidth, kRowHeight);
            row->setStyleSheet(QStringLiteral("background:white;color:black;font-size:17px;padding-left:15px;"
                                              "border-bottom:1px solid rgb(230,230,230);"));
            // s and r are captured by value, so each row reports its own position when tapped.
            pos::onTap(row, [this, s, r] { didSelectRow(s, r); });
            y += kRowHeight;
        }
    }
    // The content is at least as tall as the scroll area, so the white background fills it even
    // when the list is short.
    content->resize(W, qMax(y, m_tableView->height()));
    m_tableView->setWidget(content);

    // The index strip over the right edge.
    auto* index = new QWidget(v);
    index->setObjectName(QStringLiteral("cityIndex"));
    const QStringList titles = sectionIndexTitles();
    // The strip may use the view's height below the top 64 pixels, less a 10-pixel margin at each
    // end.
    const int available = v->height() - 64 - 20;
    // Each entry is at most 18 high and shrinks to fit. No titles give 0, which avoids dividing by
    // zero. With 600 available and 34 titles, step is 17, the strip is 578 high, and it starts at
    // 64+10+11 = 85.
    const int step = titles.isEmpty() ? 0 : qMin(18, available / int(titles.size()));
    index->setGeometry(W - kIndexWidth, 64 + 10 + (available - step * int(titles.size())) / 2, kIndexWidth,
                       step * int(titles.size()));
    for (int i = 0; i < titles.size(); ++i) {
        auto* entry = new QLabel(titles.at(i), index);
        entry->setGeometry(0, i * step, kIndexWidth, step);
        entry->setAlignment(Qt::AlignCenter);
        // The font size is step minus 4, kept within 8 to 11: a step of 18 gives 11 and a step of
        // 10 gives 8.
        entry->setStyleSheet(QStringLiteral("color:rgb(0,122,255);font-size:%1px;").arg(qMax(8, qMin(11, step - 4))));
        pos::onTap(entry, [this, i] { sectionForSectionIndexTitle(i); });
    }
}

void CitySelectViewController::sectionForSectionIndexTitle(int index)
{
    // Does nothing before the UI exists or for an index without a header.
    if (!m_tableView || index < 0 || index >= m_sectionHeaders.size())
        return;
    // A header's y in the content equals the scroll offset that brings it to the top. The vertical
    // bar is hidden but still drives the offset, and it clamps at its maximum, so sections near
    // the end may stop short of the top.
    m_tableView->verticalScrollBar()->setValue(m_sectionHeaders.at(index)->y());
}

void CitySelectViewController::didSelectRow(int section, int row)
{
    // Checks against the grouped lists, so a stale or bad position is ignored.
    if (section < 0 || section >= m_detailCityListArray.size() || row < 0 || row >= m_detailCityListArray.at(section).size())
        return;
    if (m_backValue)
        m_backValue({m_detailCityListArray.at(section).at(row), m_provinceListArray.at(section)});
    // The callback runs before the pop, while this controller is still on the stack.
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}
