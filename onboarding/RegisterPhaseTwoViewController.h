#pragma once
// "实名认证": the one-page real-name registration. The form above, the
// photograph slots below it, the registration place and "下一步" at the foot;
// "下一步" checks the form, has the card confirmed as a debit card and the
// identity number as not yet registered, and hands the record to the signature screen.
#include "DropdownListView.h"
#include "ImagePickerController.h"
#include "PickerModels.h"
#include "RegisterModel.h"
#include "RegistrationSignature.h"
#include "ScreenContracts.h"
#include "ScreenRegistry.h"
#include "ServeForVCOfTextfield.h"
#include "ViewController.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <memory>

class CollectionReusableViewForFooter;
class CollectionReusableViewForHeader;
class DropdownListView;
class ImagePickerCollectionViewCell;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace pos {
struct GeoFix;
}

class RegisterPhaseTwoViewController : public ViewController {
    Q_OBJECT
public:
    explicit RegisterPhaseTwoViewController(QObject* parent = nullptr);
    ~RegisterPhaseTwoViewController() override;

    std::shared_ptr<RegisterModel> registerModel() const { return m_registerModel; }
    CollectionReusableViewForHeader* header() const { return m_header; }
    CollectionReusableViewForFooter* footer() const { return m_footer; }
    QScrollArea* collectionView() const { return m_collectionView; }
    QList<ImagePickerCollectionViewCell*> cells() const { return m_cells; }
    const QList<Provincial>& provinceArray() const { return m_provinceArray; }
    const QList<City>& cityArray() const { return m_cityArray; }
    const QList<City>& detailCityArray() const { return m_detailCityArray; }
    const QList<ImageModel>& imagesArray() const { return m_imagesArray; }
    const QStringList& titleArray() const { return m_titleArray; }
    int numberCell() const { return m_numberCell; }
    int isOpenT0() const { return m_isOpenT0; }
    int merchmentType() const { return m_merchmentType; }
    DropdownListView* dropdownView() const { return m_dropdownView; }
    QLineEdit* enlargeTextfield() const { return m_enlargeTextfield; }
    ImagePickerController* picker() const { return m_picker; }
    double reasonLabelHeight() const { return m_reasonLabelHeight; }

    // Region lookup.
    void getCityAndProvinceNetworking();
    virtual void parseCityAndProvinceData(const QByteArray& body);
    // The region lists a lookup reply carries; false for an empty reply or one
    // that is not the parameter object.
    static bool readCityAndProvince(const QByteArray& body, QList<Provincial>* provinces, QList<City>* cities);
    QList<City> getDetailCityArray(const Provincial& province);

    // "下一步" and its two confirmations.
    virtual void nextButtonAction();
    virtual void validateBankCardNetworking();
    virtual void parseValidateBankCardNetworkBackData(const QByteArray& body);
    // What the card check's reply says of the card.
    enum class CardCheck { NoReply, UnknownCard, Debit, NotDebit };
    static CardCheck readCardCheck(const QByteArray& body);
    void networking();
    void parseData(const QByteArray& body);
    // The merchant-record query and the leave question: nothing on the screen sends them.
    void getMerchantMessageNetworking();
    virtual void parseGetMerchantMessageData(const QByteArray& body);
    void leftBarButtonAction();

    // Form behaviour. true: the field may take the keyboard.
    bool textFieldShouldBeginEditing(QLineEdit* field);
    // false: the edit is refused. `range` is the replaced part of the field's text.
    bool shouldChangeCharacters(QLineEdit* field, TextRange range, const QString& replacement);
    void textFieldShouldReturn(QLineEdit* field);
    void individualButtonAction();
    void enterpriseButtonAction();
    void hideEnlargeTextfield();

    // Photographs.
    void didSelectItem(int row);
    void imagePickerDidFinishPickingImage(const QImage& image);
    void imagePickerControllerDidCancel();
    static QImage imageByScalingToSize(const QImage& image, const QSize& size);
    // The size a photograph keeps: its longer side the screen's height when a
    // side exceeds 640 points, else unchanged.
    static QSize keptSize(const QSize& photo, int screenHeight);
    void displayImage(const QImage& image);
    void cancelButtonAction();
    void deleteButtonAction();

    // Position. One ask at a time: a fix and its place name; asked when the
    // screen is built and again each time the footer comes into view.
    void startUpdatingLocation();
    bool isLocating() const { return m_locating; }
    // Some of the footer lies in the visible part of the form.
    bool footerInView() const;
    void locationManagerDidUpdateLocation(const pos::GeoFix& fix);
    void locationManagerDidFailWithError();

    // The screens the form opens by class name (the resubmission's too): the
    // signature, then the review under way.
    static constexpr ScreenOpening kSignature = ScreenOpening::of<RegistrationSignatureScreen>("SignViewController");
    static constexpr ScreenOpening kReviewUnderWay = ScreenOpening::of<ReviewResultScreen>("NowCheckingController");
    static constexpr ScreenOpening kOpenings[] = {kSignature, kReviewUnderWay};

protected:
    // The form's checks in order; the first that fails is shown and false returned.
    // The resubmission keeps the stored licence and photographs, so it skips those two.
    bool formChecksPass(bool withLicenseAndPhotos);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The resubmission screen is this screen with another record: it reads
    // and fills the same form, slots and place.
    void createUI();
    void wireHeader();
    void layoutItems();
    // Asks for the position when the footer has just come into view, or is in
    // view as the screen shows again (`shownAgain`).
    void noteFooterInView(bool shownAgain);
    void reloadItem(int row);
    void dropdownListWithArray(const QStringList& rows, QLineEdit* field, const QString& tag);
    void removeDropdown();
    void enlargeInputContent(QLineEdit* field);
    void liftFor(QLineEdit* field);
    void alert(const QString& title, const QString& message);
    void openBankList();
    void presentSignature();
    void fillRecord();
    QImage placeholderFor(int row) const;

    std::shared_ptr<RegisterModel> m_registerModel;
    ServeForVCOfTextfield* m_serve = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_collectionView = nullptr;
    QWidget* m_items = nullptr;
    CollectionReusableViewForHeader* m_header = nullptr;
    CollectionReusableViewForFooter* m_footer = nullptr;
    QList<ImagePickerCollectionViewCell*> m_cells;

    QList<Provincial> m_provinceArray;
    QList<City> m_cityArray;
    QList<City> m_detailCityArray;

    int m_merchmentType = 0;
    QPointer<QLineEdit> m_currentTextfield;
    QString m_reason;
    QColor m_reasonColor = Qt::red;
    double m_reasonLabelHeight = 0;
    double m_warningLabelHeight = 0;
    QPointer<QLabel> m_backImageView;
    QPointer<QLineEdit> m_enlargeTextfield;
    QPointer<DropdownListView> m_dropdownView;

    int m_isOpenT0 = 2;
    QStringList m_titleArray;
    int m_numberCell = 0;
    QList<ImageModel> m_imagesArray;
    int m_currentIndexPath = -1;
    ImageModel m_currentImageModel;
    bool m_hasCurrentImageModel = false;
    QPointer<ImagePickerController> m_picker;
    QPointer<QWidget> m_backView;
    bool m_locating = false;
    bool m_footerInView = false;
};
