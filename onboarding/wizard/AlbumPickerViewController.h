#pragma once
// The album picker: a grid of one album's photos behind a camera tile, a title
// button that drops down the list of albums, "取消" and "完成 n/m". Up to a
// given number of photos may be chosen, across albums; they are delivered as
// images in the order they were chosen, a camera shot last.
#include "AssetsLibrary.h"
#include "ImagePickerController.h"
#include "NavigationController.h"
#include "ViewController.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

class AlbumPickerViewControllerDelegate {
public:
    virtual ~AlbumPickerViewControllerDelegate() = default;
    virtual void AlbumPickerDidFinishWithImages(const QList<QImage>& images) = 0;
};

// One grid item: the picture and, over its corner, the chosen mark.
class AlbumPickerViewCell : public QWidget {
    Q_OBJECT
public:
    explicit AlbumPickerViewCell(QWidget* parent = nullptr);
    QImage contentImg() const { return m_contentImg; }
    void setContentImg(const QImage& image); // a null image changes nothing
    bool isChoosen() const { return m_isChoosen; }
    void setIsChoosen(bool chosen);
    bool isChoosenImgHidden() const { return m_isChoosenImgHidden; }
    void setIsChoosenImgHidden(bool hidden);
    QLabel* mainImageView() const { return m_mainImageView; }
    QLabel* isChoosenImageView() const { return m_isChoosenImageView; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QImage m_contentImg;
    bool m_isChoosen = false;
    bool m_isChoosenImgHidden = false;
    QLabel* m_mainImageView;
    QLabel* m_isChoosenImageView;
};

// One row of the album list: poster, name and number of photos.
class AlbumPickerTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit AlbumPickerTableViewCell(QWidget* parent = nullptr);
    void setAlbumImg(const QImage& image);    // a null image changes nothing
    void setAlbumTitle(const QString& title); // an empty title changes nothing
    void setPhotoNum(qint64 number);
    QString albumTitle() const { return m_albumTitle; }
    qint64 photoNum() const { return m_photoNum; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* numLabel() const { return m_numLabel; }

signals:
    void tapped();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QString m_albumTitle;
    qint64 m_photoNum = 0;
    QLabel* m_albumImageView;
    QLabel* m_titleLabel;
    QLabel* m_numLabel;
};

class AlbumPickerViewController : public ViewController {
    Q_OBJECT
public:
    // A picker for at most `number` photos, with its navigation controller.
    static AlbumPickerViewController* initWithNumber(int number);
    ~AlbumPickerViewController() override;

    // Presents the picker's navigation controller on `host`; `choosenNum`
    // photos already count against the maximum.
    void showInViewContrller(ViewController* host, int choosenNum, AlbumPickerViewControllerDelegate* delegate);
    NavigationController* nav() const { return m_nav; }

    bool shouldAutorotate() const override { return false; }

    // "取消": closes, nothing delivered. "完成": closes, then delivers.
    void hide();
    void save();

    // The grid: item 0 the camera tile, item i the (i-1)th photo of the album shown.
    void didSelectItem(int item);
    // The album list.
    void showTableView();
    void didSelectAlbum(int row);

    // State, for tests and the walkthrough.
    const QList<pos::AssetsGroup>& tableData() const { return m_tableData; }
    int currentAlbum() const { return m_currentAlbum; }
    int itemCount() const { return int(m_originImgData.size()) + 1; }
    int choosenCount() const { return m_choosenCount; }
    int photoCount() const { return m_photoCount; }
    bool isShowTable() const { return m_isShowTable; }
    // The chosen photos' identifiers in the order chosen.
    QStringList choosenIdentifiers() const;
    bool hasCameraPhoto() const { return !m_cameraImage.isNull(); }
    QPushButton* doneButton() const { return m_doneButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* titleBtn() const { return m_titleBtn; }
    QWidget* tableView() const { return m_tableView; }
    QScrollArea* collectionView() const { return m_collectionView; }
    AlbumPickerViewCell* cellAt(int item) const { return m_cells.value(item); }
    AlbumPickerTableViewCell* albumRow(int row) const { return m_rows.value(row); }
    ImagePickerController* picker() const { return m_picker; }
    // The list's height: 70 per album, at most the screen's width less 64.
    int tableViewHeight() const;

    // The camera picker's answer.
    void imagePickerDidFinishPickingImage(const QImage& image);

protected:
    void viewDidLoad() override;

private:
    explicit AlbumPickerViewController(int number);
    void getTableDate();
    void getCollectionData(int index);
    void initDefaultView();
    void setTableViewHeight();
    void reloadTable();
    void reloadCollection();
    void reloadItem(int item);
    void loadVisibleThumbnails();
    void updateDoneButton();
    void placeTable(int top, double seconds, std::function<void()> done);
    bool isChosen(const pos::Asset& asset) const;

    struct Choice {
        QString album;
        QString identifier;
        pos::Asset asset;
    };

    QPointer<NavigationController> m_nav;
    AlbumPickerViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    QList<pos::AssetsGroup> m_tableData;
    QList<pos::Asset> m_originImgData;
    QList<Choice> m_choices; // in the order chosen
    QImage m_cameraImage;
    int m_currentAlbum = -1;
    int m_choosenCount = 0;
    int m_photoCount = 0;
    int m_tableTop = 0;
    bool m_isShowTable = false;
    bool m_delivered = false;

    QWidget* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_doneButton = nullptr;
    QPushButton* m_titleBtn = nullptr;
    QScrollArea* m_collectionView = nullptr;
    QWidget* m_grid = nullptr;
    QList<AlbumPickerViewCell*> m_cells;
    QWidget* m_backView = nullptr;
    QWidget* m_tableView = nullptr;
    QList<AlbumPickerTableViewCell*> m_rows;
    QPointer<ImagePickerController> m_picker;
};
