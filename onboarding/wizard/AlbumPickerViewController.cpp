/*
 * Lets the user choose up to a fixed number of photos across the device's albums, or take one
 * camera shot, and hands them to a delegate as images. initWithNumber wraps the picker in its own
 * navigation controller and starts album enumeration; showInViewContrller sets the delegate and
 * already-used count and presents. Found albums fill m_tableData, from which reloadTable builds
 * the drop-down list; choosing an album fills m_originImgData, from which reloadCollection builds
 * the grid, with thumbnails loaded lazily on scroll. Choices live in m_choices independently of
 * the album shown, and m_delivered lets only the first of hide() and save() close the picker.
 */
#include "AlbumPickerViewController.h"
#include "Artwork.h"
#include "Clock.h"
#include "Devices.h"
#include "Gestures.h"
#include "ImagePickerController.h"
#include "NavigationController.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
// Same blue as the bar's style sheet in initDefaultView; that sheet spells the colour out, so both
// must change together.
const QColor kBarColor(0, 92, 162);
// The custom bar's height; the grid, dimming view and opened album list all start at this y.
constexpr int kBarHeight = 64;
// Shared by reloadTable's row placement and tableViewHeight, so both agree on where rows fall.
constexpr int kRowHeight = 70;

// The picker's three images: the title's arrow, the camera tile, the chosen mark.
QPixmap arrowImage(bool up)
{
    return pos::renderArtwork(QSize(14, 14), [up](QPainter& p, const QRectF& r) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        // Swapping y0 and y1 flips the chevron: for up the ends sit at 65% height and the tip at
        // 35%, so it points upward.
        const double y0 = up ? r.height() * 0.65 : r.height() * 0.35;
        const double y1 = up ? r.height() * 0.35 : r.height() * 0.65;
        path.moveTo(r.width() * 0.2, y0);
        path.lineTo(r.width() * 0.5, y1);
        path.lineTo(r.width() * 0.8, y0);
        p.drawPath(path);
    });
}

QImage takePictureImage(QSize size)
{
    // Drawn at the cell's current size and turned into a QImage because
    // AlbumPickerViewCell::setContentImg takes QImage.
    return pos::renderArtwork(size, [](QPainter& p, const QRectF& r) {
        p.fillRect(r, QColor(235, 238, 242));
        const QRectF body(r.width() * 0.28, r.height() * 0.36, r.width() * 0.44, r.height() * 0.3);
        p.setPen(QPen(QColor(120, 130, 145), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 6, 6);
        p.drawRect(QRectF(body.center().x() - body.width() * 0.15, body.top() - 7, body.width() * 0.3, 7));
        p.drawEllipse(body.center(), body.height() * 0.28, body.height() * 0.28);
        QFont f = p.font();
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(QRectF(0, body.bottom() + 6, r.width(), 20), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("拍照"));
    }).toImage();
}

QPixmap chosenMark(bool chosen)
{
    return pos::renderArtwork(QSize(24, 24), [chosen](QPainter& p, const QRectF& r) {
        const QRectF c = r.adjusted(2, 2, -2, -2);
        p.setPen(QPen(Qt::white, 1.5));
        // Unchosen is a translucent dark disc with a white ring; chosen fills green and adds a
        // white tick.
        p.setBrush(chosen ? QColor(9, 187, 7) : QColor(0, 0, 0, 60));
        p.drawEllipse(c);
        if (chosen) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(c.left() + c.width() * 0.27, c.top() + c.height() * 0.52);
            tick.lineTo(c.left() + c.width() * 0.44, c.top() + c.height() * 0.68);
            tick.lineTo(c.left() + c.width() * 0.74, c.top() + c.height() * 0.34);
            p.drawPath(tick);
        }
    });
}

QString doneTitle(int chosen, int most)
{
    // For example doneTitle(2, 5) gives "完成 2/5".
    return QStringLiteral("完成 %1/%2").arg(chosen).arg(most);
}
} // namespace

// ---------------------------------------------------------------- cells

AlbumPickerViewCell::AlbumPickerViewCell(QWidget* parent)
    : QWidget(parent)
    , m_mainImageView(new QLabel(this))
    , m_isChoosenImageView(new QLabel(this))
{
    m_mainImageView->setObjectName(QStringLiteral("mainImageView"));
    m_mainImageView->setScaledContents(true);
    m_mainImageView->setStyleSheet(QStringLiteral("background: rgb(238,238,238);"));
    m_isChoosenImageView->setObjectName(QStringLiteral("isChoosenImageView"));
    m_isChoosenImageView->setPixmap(chosenMark(false));
    // The cell only reports the tap; the controller connects it to didSelectItem with the cell's
    // index.
    pos::onTap(this, [this] { emit tapped(); });
}

void AlbumPickerViewCell::resizeEvent(QResizeEvent*)
{
    m_mainImageView->setGeometry(rect());
    // The 24×24 mark sits 4 px in from the top-right corner; a 121-wide cell puts it at x = 93.
    m_isChoosenImageView->setGeometry(width() - 28, 4, 24, 24);
}

void AlbumPickerViewCell::setContentImg(const QImage& image)
{
    // Ignoring a null image keeps contentImg() null, so loadVisibleThumbnails tries that item
    // again on the next scroll.
    if (image.isNull())
        return;
    m_contentImg = image;
    m_mainImageView->setPixmap(QPixmap::fromImage(image));
}

void AlbumPickerViewCell::setIsChoosen(bool chosen)
{
    m_isChoosen = chosen;
    m_isChoosenImageView->setPixmap(chosenMark(chosen));
}

void AlbumPickerViewCell::setIsChoosenImgHidden(bool hidden)
{
    m_isChoosenImgHidden = hidden;
    m_isChoosenImageView->setVisible(!hidden);
}

AlbumPickerTableViewCell::AlbumPickerTableViewCell(QWidget* parent)
    : QWidget(parent)
    , m_albumImageView(new QLabel(this))
    , m_titleLabel(new QLabel(this))
    , m_numLabel(new QLabel(this))
{
    // A plain QWidget subclass paints its style-sheet background only with WA_StyledBackground
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AlbumPickerTableViewCell{background:white;}"));
    m_albumImageView->setScaledContents(true);
    m_titleLabel->setStyleSheet(QStringLiteral("font-size:16px;color:black;"));
    m_numLabel->setStyleSheet(QStringLiteral("font-size:14px;color:gray;"));
    pos::onTap(this, [this] { emit tapped(); });
}

void AlbumPickerTableViewCell::resizeEvent(QResizeEvent*)
{
    m_albumImageView->setGeometry(10, 5, 60, 60);
    m_titleLabel->adjustSize();
    m_titleLabel->move(82, (height() - m_titleLabel->height()) / 2);
    m_numLabel->adjustSize();
    // The count follows the title's actual width: a title 80 px wide puts the count at x = 172.
    m_numLabel->move(82 + m_titleLabel->width() + 10, (height() - m_numLabel->height()) / 2);
}

void AlbumPickerTableViewCell::setAlbumImg(const QImage& image)
{
    if (image.isNull())
        return;
    m_albumImageView->setPixmap(QPixmap::fromImage(image));
}

void AlbumPickerTableViewCell::setAlbumTitle(const QString& title)
{
    if (title.isEmpty())
        return;
    m_albumTitle = title;
    m_titleLabel->setText(title);
    // adjustSize changes the label widths, so the layout is redone at once; resizeEvent ignores
    // its argument, so null is fine.
    resizeEvent(nullptr);
}

void AlbumPickerTableViewCell::setPhotoNum(qint64 number)
{
    m_photoNum = number;
    m_numLabel->setText(QString::number(number));
    // Re-laid out for the same reason as in setAlbumTitle: the count's width changes with its
    // digits.
    resizeEvent(nullptr);
}

// ---------------------------------------------------------------- picker

AlbumPickerViewController* AlbumPickerViewController::initWithNumber(int number)
{
    auto* picker = new AlbumPickerViewController(number);
    // The picker is the navigation controller's root screen, and showInViewContrller presents this
    // controller.
    picker->m_nav = new NavigationController(picker);
    // The picker draws its own bar: a title button and two buttons that the
    // stack's bar does not offer.
    picker->m_nav->setNavigationBarHidden(true);
    // Enumeration starts before the widgets exist; its reloads return early on null widgets, and
    // initDefaultView's closing reloads draw whatever has been gathered by then.
    picker->getTableDate();
    picker->view();
    return picker;
}

AlbumPickerViewController::AlbumPickerViewController(int number)
    : m_photoCount(qMax(0, number))
{
    setTitle(QStringLiteral("相册胶卷"));
}

AlbumPickerViewController::~AlbumPickerViewController() = default;

void AlbumPickerViewController::showInViewContrller(ViewController* host, int choosenNum,
                                                    AlbumPickerViewControllerDelegate* delegate)
{
    m_delegate = delegate;
    // The delegate is tracked through QPointer only when it is also a QObject; otherwise save()
    // cannot tell whether it still exists.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    // Photos picked earlier count against the maximum: with 5 allowed and choosenNum 3, only 2
    // more can be added.
    m_choosenCount = qMax(0, choosenNum);
    if (host && m_nav)
        host->presentViewController(m_nav, true);
}

void AlbumPickerViewController::viewDidLoad()
{
    initDefaultView();
}

void AlbumPickerViewController::initDefaultView()
{
    QWidget* v = view();
    v->setObjectName(QStringLiteral("albumPickerView"));
    v->setStyleSheet(QStringLiteral("#albumPickerView{background:white;}"));
    const QSize screen = screenSize();
    v->resize(screen);
    // All placement below is absolute, computed from the screen width; no layouts are used.
    const int W = screen.width();

    // The grid.
    m_collectionView = new QScrollArea(v);
    m_collectionView->setObjectName(QStringLiteral("albumGrid"));
    // The grid fills the screen below the bar; its content widget is sized by hand in
    // reloadCollection.
    m_collectionView->setGeometry(0, kBarHeight, W, screen.height() - kBarHeight);
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bars are hidden but scrolling still works, and the vertical bar's value is what
    // drives lazy thumbnail loading.
    m_collectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:none}"));
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("albumGridContent"));
    m_grid->setStyleSheet(QStringLiteral("#albumGridContent{background:white;}"));
    m_collectionView->setWidget(m_grid);
    connect(m_collectionView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadVisibleThumbnails(); });

    // The dimming view and the album list, under the bar.
    m_backView = new QWidget(v);
    m_backView->setObjectName(QStringLiteral("albumBackView"));
    m_backView->setGeometry(0, kBarHeight, W, screen.height() - kBarHeight);
    m_backView->setStyleSheet(QStringLiteral("#albumBackView{background:rgba(0,0,0,110);}"));
    m_backView->hide();
    // A tap on the dimmed area goes through showTableView, which closes the list when it is open.
    pos::onTap(m_backView, [this] { showTableView(); });
    m_tableView = new QWidget(v);
    m_tableView->setObjectName(QStringLiteral("albumList"));
    m_tableView->setAttribute(Qt::WA_StyledBackground);
    m_tableView->setStyleSheet(QStringLiteral("#albumList{background:white;}"));
    m_tableView->hide();

    // The bar: 取消, the title button with its arrow, 完成 n/m.
    m_bar = new QWidget(v);
    m_bar->setObjectName(QStringLiteral("albumBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_bar->setStyleSheet(QStringLiteral("#albumBar{background:rgb(0,92,162);}"));
    m_bar->setGeometry(0, 0, W, kBarHeight);
    const QString barButton = QStringLiteral("QPushButton{background:transparent;border:none;color:white;font-size:16px}"
                                             "QPushButton:disabled{color:rgba(255,255,255,110)}");
    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_bar);
    m_cancelButton->setObjectName(QStringLiteral("albumCancel"));
    m_cancelButton->setStyleSheet(barButton);
    m_cancelButton->setGeometry(8, 20, 60, 44);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { hide(); });
    m_doneButton = new QPushButton(doneTitle(0, m_photoCount), m_bar);
    m_doneButton->setObjectName(QStringLiteral("albumDone"));
    m_doneButton->setStyleSheet(barButton);
    m_doneButton->setGeometry(W - 98, 20, 90, 44);
    // Stays disabled until a photo is chosen or a camera shot exists; see updateDoneButton.
    m_doneButton->setEnabled(false);
    connect(m_doneButton, &QPushButton::clicked, this, [this] { save(); });
    m_titleBtn = new QPushButton(QStringLiteral("相册胶卷"), m_bar);
    m_titleBtn->setObjectName(QStringLiteral("albumTitle"));
    m_titleBtn->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;color:white;font-size:17px;font-weight:bold}"));
    m_titleBtn->setIcon(QIcon(arrowImage(false)));
    m_titleBtn->setIconSize(QSize(14, 14));
    m_titleBtn->setLayoutDirection(Qt::RightToLeft); // the arrow right of the text
    m_titleBtn->setGeometry((W - 120) / 2, 20, 120, 44);
    connect(m_titleBtn, &QPushButton::clicked, this, [this] { showTableView(); });

    // Must be false before setTableViewHeight so the list is parked above the view at -height.
    m_isShowTable = false;
    setTableViewHeight();
    reloadTable();
    reloadCollection();
}

int AlbumPickerViewController::tableViewHeight() const
{
    // 70 px per album, capped by the screen width less 64: 3 albums give 210; 10 albums on a
    // 375-wide screen give min(700, 311) = 311.
    return qMin(kRowHeight * int(m_tableData.size()), screenSize().width() - 64);
}

void AlbumPickerViewController::setTableViewHeight()
{
    if (!m_tableView)
        return;
    const int h = tableViewHeight();
    // While closed, the top tracks the height so the list stays just out of sight as albums are
    // added; while open only its height changes.
    if (!m_isShowTable)
        m_tableTop = -h;
    m_tableView->setGeometry(0, m_tableTop, screenSize().width(), h);
}

void AlbumPickerViewController::getTableDate()
{
    // Kinds in the platform's order: saved photos, photo stream, albums, events, faces.
    const int kinds[] = {pos::AssetsGroup::SavedPhotos, pos::AssetsGroup::PhotoStream, pos::AssetsGroup::Album,
                         pos::AssetsGroup::Event, pos::AssetsGroup::Faces};
    // The callbacks may arrive after the picker is destroyed; the QPointer turns them into no-ops.
    QPointer<AlbumPickerViewController> self(this);
    for (int kind : kinds) {
        pos::AssetsLibrary::enumerateGroupsWithTypes(
            kind,
            [self](std::optional<pos::AssetsGroup> group) {
                // The callback receives one group at a time, then an empty optional to mark the
                // end of that kind.
                if (!self)
                    return;
                if (group) {
                    // The photos-only filter is set before counting, so albums holding no photos
                    // are left out of the list.
                    group->setPhotosOnly(true);
                    if (group->numberOfAssets() > 0) {
                        self->m_tableData.append(*group);
                        self->setTableViewHeight();
                    }
                    return;
                }
                // The end of a kind: the list again when it grew, and the
                // first album once there is one (not again at every kind's end,
                // which would redraw the grid the merchant is looking at).
                if (self->m_rows.size() != self->m_tableData.size())
                    self->reloadTable();
                // Only the first album is loaded, and only once; after that m_currentAlbum is set
                // and the merchant's choice of album is left alone.
                if (self->m_currentAlbum < 0 && !self->m_tableData.isEmpty())
                    self->getCollectionData(0);
            },
            // Without access the list stays empty and the grid holds the camera tile alone.
            nullptr);
    }
}

void AlbumPickerViewController::getCollectionData(int index)
{
    m_originImgData.clear();
    // An out-of-range index leaves the grid with the camera tile alone and keeps the previous
    // m_currentAlbum.
    if (index >= 0 && index < m_tableData.size()) {
        m_currentAlbum = index;
        m_originImgData = m_tableData.at(index).assets();
    }
    reloadCollection();
}

void AlbumPickerViewController::reloadTable()
{
    if (!m_tableView)
        return;
    // Rows are rebuilt from scratch; each new row captures its own index r for didSelectAlbum.
    qDeleteAll(m_rows);
    m_rows.clear();
    const int W = screenSize().width();
    for (int r = 0; r < m_tableData.size(); ++r) {
        const pos::AssetsGroup& g = m_tableData.at(r);
        auto* row = new AlbumPickerTableViewCell(m_tableView);
        row->setObjectName(QStringLiteral("albumRow%1").arg(r));
        row->setGeometry(0, r * kRowHeight, W, kRowHeight);
        row->setAlbumTitle(g.name());
        row->setPhotoNum(g.numberOfAssets());
        row->setAlbumImg(g.posterImage());
        // Children added to an already visible parent are not shown automatically.
        row->show();
        connect(row, &AlbumPickerTableViewCell::tapped, this, [this, r] { didSelectAlbum(r); });
        m_rows << row;
    }
}

void AlbumPickerViewController::reloadCollection()
{
    if (!m_grid)
        return;
    qDeleteAll(m_cells);
    m_cells.clear();
    const int W = screenSize().width();
    // Three columns with 3 px gaps: on a 375-wide screen side is 121, columns start at x 3, 127
    // and 251, and the last ends at 372.
    const int side = (W - 12) / 3;
    const int count = itemCount();
    for (int i = 0; i < count; ++i) {
        auto* cell = new AlbumPickerViewCell(m_grid);
        cell->setObjectName(QStringLiteral("albumItem%1").arg(i));
        cell->setGeometry(3 + (i % 3) * (side + 3), 5 + (i / 3) * (side + 5), side, side);
        connect(cell, &AlbumPickerViewCell::tapped, this, [this, i] { didSelectItem(i); });
        m_cells << cell;
        // reloadItem runs after setGeometry, so the camera tile is drawn at the cell's final size.
        reloadItem(i);
        cell->show();
    }
    // Rounds up to whole rows: 7 items give 3 rows and a content height of 5 + 3 × 126 = 383.
    const int rows = (count + 2) / 3;
    m_grid->resize(W, 5 + rows * (side + 5));
    // A new album starts at the top; the reset may itself fire valueChanged, and the direct call
    // covers the case where the value was already 0.
    m_collectionView->verticalScrollBar()->setValue(0);
    loadVisibleThumbnails();
}

void AlbumPickerViewController::reloadItem(int item)
{
    AlbumPickerViewCell* cell = m_cells.value(item);
    if (!cell)
        return;
    // Item 0 is always the camera tile, with no chosen mark.
    if (item == 0) {
        cell->setContentImg(takePictureImage(cell->size()));
        cell->setIsChoosenImgHidden(true);
        return;
    }
    cell->setIsChoosenImgHidden(false);
    // The mark comes from m_choices, so a photo chosen earlier shows as chosen when its album is
    // opened again.
    cell->setIsChoosen(isChosen(m_originImgData.at(item - 1)));
}

void AlbumPickerViewController::loadVisibleThumbnails()
{
    // A thumbnail is drawn when its item first comes into view, not for the whole album.
    if (!m_collectionView)
        return;
    const int top = m_collectionView->verticalScrollBar()->value();
    // The scroll bar's value equals the content widget's offset, so this rectangle is the visible
    // area in grid coordinates, where cell geometries live.
    const QRect visible(0, top, m_collectionView->viewport()->width(), m_collectionView->viewport()->height());
    // Starts at 1 because item 0's image comes from reloadItem; cells that already have a
    // thumbnail are skipped.
    for (int i = 1; i < m_cells.size(); ++i) {
        AlbumPickerViewCell* cell = m_cells.at(i);
        if (cell->contentImg().isNull() && cell->geometry().intersects(visible))
            cell->setContentImg(m_originImgData.at(i - 1).thumbnail());
    }
}

bool AlbumPickerViewController::isChosen(const pos::Asset& asset) const
{
    // A choice matches only when both album name and identifier are equal, as didSelectItem
    // records them.
    for (const Choice& c : m_choices)
        if (c.album == asset.albumName() && c.identifier == asset.identifier())
            return true;
    return false;
}

QStringList AlbumPickerViewController::choosenIdentifiers() const
{
    QStringList out;
    for (const Choice& c : m_choices)
        out << c.identifier;
    return out;
}

void AlbumPickerViewController::didSelectItem(int item)
{
    if (item == 0) {
        // The camera opens only when a slot is free, the source is available and no camera picker
        // is already up.
        if (m_choosenCount >= m_photoCount || !ImagePickerController::isSourceTypeAvailable() || m_picker)
            return;
        m_picker = new ImagePickerController;
        QPointer<AlbumPickerViewController> self(this);
        m_picker->setDidFinishPickingImage([self](const QImage& image) {
            if (self)
                self->imagePickerDidFinishPickingImage(image);
        });
        m_picker->setDidCancel([self] {
            // Cancelling the camera dismisses only the camera; the album picker stays open.
            if (self && self->m_picker)
                self->m_picker->dismissViewControllerAnimated(true);
        });
        if (m_nav)
            m_nav->presentViewController(m_picker, true);
        return;
    }
    // Item i is photo i-1, so valid photo items run from 1 to the album's size.
    if (item < 1 || item > m_originImgData.size())
        return;
    const pos::Asset asset = m_originImgData.at(item - 1);
    // A choice is the album and the photo, so the same place in two albums is two photos.
    bool removed = false;
    // Tapping a chosen photo removes it and frees a slot even when the maximum is reached.
    for (int i = 0; i < m_choices.size(); ++i) {
        if (m_choices.at(i).album == asset.albumName() && m_choices.at(i).identifier == asset.identifier()) {
            m_choices.removeAt(i);
            --m_choosenCount;
            removed = true;
            break;
        }
    }
    if (!removed) {
        // At the limit a new choice is refused without feedback: with 3 allowed and 3 chosen,
        // tapping an unchosen photo changes nothing.
        if (m_choosenCount >= m_photoCount)
            return;
        m_choices.append({asset.albumName(), asset.identifier(), asset});
        ++m_choosenCount;
    }
    updateDoneButton();
    reloadItem(item);
}

void AlbumPickerViewController::updateDoneButton()
{
    if (!m_doneButton)
        return;
    m_doneButton->setText(doneTitle(m_choosenCount, m_photoCount));
    // Enabled by actual choices or a camera shot, not by m_choosenCount, so photos counted through
    // showInViewContrller alone do not enable it.
    m_doneButton->setEnabled(!m_choices.isEmpty() || !m_cameraImage.isNull());
}

void AlbumPickerViewController::imagePickerDidFinishPickingImage(const QImage& image)
{
    if (image.isNull())
        return; // no picture: the camera stays up
    // The shot is handed over and not written into the shared photo album: the
    // picker serves identity documents, which must not stay on the phone.
    m_cameraImage = image;
    // Recorded and shown before save(), which runs only once the camera has been dismissed.
    updateDoneButton();
    QPointer<AlbumPickerViewController> self(this);
    if (m_picker) {
        // Dismissed without animation, then save() closes the album picker and delivers, so one
        // camera shot finishes the whole picker.
        m_picker->dismissViewControllerAnimated(false, [self] {
            if (self)
                self->save();
        });
    } else {
        save();
    }
}

void AlbumPickerViewController::hide()
{
    // Shared with save(): after either has closed the picker, a further cancel or done does
    // nothing.
    if (m_delivered)
        return;
    m_delivered = true;
    // The dismissal lets go of the navigation controller and the picker with it.
    if (NavigationController* nav = m_nav)
        nav->dismissViewControllerAnimated(true);
}

void AlbumPickerViewController::save()
{
    // Nothing to deliver leaves the picker open.
    if (m_delivered || (m_choices.isEmpty() && m_cameraImage.isNull()))
        return;
    m_delivered = true;
    // In the order chosen; the camera's shot, which ends the picker, last.
    QList<QImage> images;
    // Full-screen images are fetched here, in the order chosen, before the picker is dismissed.
    for (const Choice& c : m_choices)
        images << c.asset.fullScreenImage();
    if (!m_cameraImage.isNull())
        images << m_cameraImage;
    AlbumPickerViewControllerDelegate* delegate = m_delegate;
    // The delegate and its QPointer are copied into the callback because the picker may be gone
    // when the dismissal finishes.
    QPointer<QObject> alive = m_delegateObject;
    const bool checked = !alive.isNull();
    auto deliver = [delegate, alive, checked, images] {
        // A delegate that is not a QObject is called unchecked; one that is gets called only while
        // it still exists.
        if (delegate && (!checked || alive))
            delegate->AlbumPickerDidFinishWithImages(images);
    };
    if (NavigationController* nav = m_nav) {
        nav->dismissViewControllerAnimated(true, deliver);
    } else {
        deliver();
    }
}

void AlbumPickerViewController::didSelectAlbum(int row)
{
    if (row < 0 || row >= m_tableData.size())
        return;
    // Choices from other albums are kept; only the grid changes.
    getCollectionData(row);
    // A row can only be tapped while the list is open, so this call slides it away.
    showTableView();
}

void AlbumPickerViewController::placeTable(int top, double seconds, std::function<void()> done)
{
    const QRect target(0, top, screenSize().width(), tableViewHeight());
    // With no duration the list jumps into place and done runs synchronously.
    if (seconds <= 0) {
        m_tableView->setGeometry(target);
        if (done)
            done();
        return;
    }
    auto* anim = new QPropertyAnimation(m_tableView, "geometry", m_tableView);
    // Seconds are converted to milliseconds through pos::Clock, not by multiplying by 1000 here.
    anim->setDuration(int(pos::Clock::instance().toRealMs(seconds)));
    anim->setStartValue(m_tableView->geometry());
    anim->setEndValue(target);
    connect(anim, &QPropertyAnimation::finished, this, [done] {
        if (done)
            done();
    });
    // The animation is parented to the list and deleted when it stops, so repeated slides leave
    // nothing behind.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void AlbumPickerViewController::showTableView()
{
    if (!m_tableView)
        return;
    m_tableView->show();
    m_bar->raise();
    // Captured once, so the closing slide ends at this height's negative even if albums arrive
    // during it.
    const int h = tableViewHeight();
    QPointer<AlbumPickerViewController> self(this);
    if (!m_isShowTable) {
        // Down past its place, then back up to sit under the bar.
        m_backView->show();
        m_backView->raise();
        m_tableView->raise();
        m_bar->raise();
        auto settle = [self] {
            if (!self)
                return;
            self->m_titleBtn->setIcon(QIcon(arrowImage(true)));
            self->placeTable(kBarHeight, 0.35, [self] {
                if (!self)
                    return;
                self->m_tableTop = kBarHeight;
                self->m_isShowTable = true;
            });
        };
        // Two stages: first to 69 in 0.45 s, then back to 64 in 0.35 s; m_isShowTable turns true
        // only when the second stage ends.
        placeTable(kBarHeight + 5, 0.45, settle);
        return;
    }
    auto away = [self, h] {
        if (!self)
            return;
        self->m_titleBtn->setIcon(QIcon(arrowImage(false)));
        self->placeTable(-h, 0.35, [self, h] {
            if (!self)
                return;
            self->m_tableTop = -h;
            self->m_backView->hide();
            self->m_isShowTable = false;
        });
    };
    // Closing mirrors opening: 5 px down from the current top, then up to -h, after which the
    // dimming view hides and the state flips back.
    placeTable(m_tableTop + 5, 0.45, away);
}
