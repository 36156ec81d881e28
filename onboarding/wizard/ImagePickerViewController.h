#pragma once
// "提交证件照片": the wizard's photo step. The merchant fills a fixed list of
// slots with camera shots (six for an individual, eight for an enterprise),
// may view or delete each, and uploads them with the signature; once the
// upload is accepted the industry step follows.
#include "AlbumPickerViewController.h"
#include "ViewController.h"
#include "WizardFlow.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class FormBody;
class ImagePickerCollectionViewCell;
class QLabel;
class QPushButton;
class QScrollArea;
class RegisterModel;

// The grid's header: "请按照提示依次放入照片" in a bordered box.
class ImagePickerCollectionReusableView : public QWidget {
    Q_OBJECT
public:
    explicit ImagePickerCollectionReusableView(const QRect& frame, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }

private:
    QLabel* m_titleLabel;
};

// The grid's footer: the "下一步" button, which runs the kept block.
class ImagePickerFooterCollectionReusableView : public QWidget {
    Q_OBJECT
public:
    explicit ImagePickerFooterCollectionReusableView(const QRect& frame, QWidget* parent = nullptr);
    QPushButton* callBackButton() const { return m_callBackButton; }
    void setCallBackBlock(std::function<void()> block) { m_callBackBlock = std::move(block); }
    void callBackButtonAction();

private:
    QPushButton* m_callBackButton;
    std::function<void()> m_callBackBlock;
};

// A one-photograph viewer; no screen opens it.
class ImageViewController : public ViewController {
    Q_OBJECT
public:
    explicit ImageViewController(QObject* parent = nullptr);
    void setNextImage(const QImage& image) { m_nextImage = image; }
    QLabel* imagevviiivv() const { return m_imageView; }

protected:
    void viewDidLoad() override;

private:
    QImage m_nextImage;
    QLabel* m_imageView = nullptr;
};

class ImagePickerViewController : public ViewController, public WizardStep, public AlbumPickerViewControllerDelegate {
    Q_OBJECT
public:
    explicit ImagePickerViewController(QObject* parent = nullptr);
    ~ImagePickerViewController() override;
    void setRegisterModel(std::shared_ptr<RegisterModel> model) override { m_registerModel = std::move(model); }
    std::shared_ptr<RegisterModel> registerModel() const override { return m_registerModel; }

    // The slots: titles and the form key of each, in slot order.
    static QStringList slotTitles(const QString& shopperType);
    static QStringList slotKeys(const QString& shopperType);

    const QList<QImage>& imagesArray() const { return m_imagesArray; }
    const QStringList& titelArray() const { return m_titelArray; }
    const QStringList& allTitleArray() const { return m_allTitleArray; }
    QString addButtonTitle() const { return m_addButtonTitle; }
    QString bodyString() const { return m_bodyString; }
    int numberOfItems() const;
    ImagePickerCollectionViewCell* cellAt(int item) const { return m_cells.value(item); }
    ImagePickerFooterCollectionReusableView* footer() const { return m_footer; }
    QScrollArea* addImageCV() const { return m_addImageCV; }
    ImagePickerController* picker() const { return m_picker; }
    QWidget* viewer() const { return m_backView; }

    // A tap on grid item `item`: the add tile offers the camera, a photo opens the viewer.
    void didSelectItem(int item);
    // The action sheet's "相机".
    void openCamera();
    void imagePickerDidFinishPickingImage(const QImage& image);
    void imagePickerControllerDidCancel();
    void AlbumPickerDidFinishWithImages(const QList<QImage>& images) override;
    void displayImage(const QImage& image);
    void cancelButtonAction();
    void deleteButtonAction();
    void pushNextVC();
    void networking();
    void parseData(const QByteArray& body);
    void getTheAddButtonTitle();

    // Photos with their slot titles, one per slot in slot order; a slot
    // without a photo gives a null image.
    static QList<QImage> sequenceOfImage(const QList<QImage>& images, const QStringList& titles,
                                         const QStringList& allTitles);
    static QImage imageByScalingToSize(const QImage& image, const QSize& size);
    // The size a picture keeps: unchanged while both sides are at most `limit`
    // points, else the longer side becomes `longer`.
    static QSize keptSize(const QSize& picture, int limit, int longer);

protected:
    void viewDidLoad() override;

private:
    void createUI();
    void reloadData();
    void appendPhoto(const QImage& image);

    std::shared_ptr<RegisterModel> m_registerModel;
    QScrollArea* m_addImageCV = nullptr;
    QWidget* m_content = nullptr;
    ImagePickerCollectionReusableView* m_header = nullptr;
    ImagePickerFooterCollectionReusableView* m_footer = nullptr;
    QList<ImagePickerCollectionViewCell*> m_cells;
    QList<QImage> m_imagesArray;
    QStringList m_titelArray;
    QStringList m_allTitleArray;
    QString m_addButtonTitle;
    int m_currentIndexPath = -1;
    QPointer<ImagePickerController> m_picker;
    QString m_bodyString;
    QPointer<QWidget> m_backView;
};
