#pragma once
// A form for changing the settlement bank card: the current card from the
// merchant's data, a new card number and bank, and camera photographs of the
// new card and of the identity card. The form sends and stores nothing; its
// photographs live as long as the screen.
#include "ViewController.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>

class AmountTextField;
#include "BankCardPickerController.h"
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ServeForVCOfTextfield;

class ModifyBankCardViewController : public ViewController {
    Q_OBJECT
public:
    enum class Tile { None, Card, Identifier };
    explicit ModifyBankCardViewController(QObject* parent = nullptr);

    void loadData();
    // A tap on a photograph tile: the choice "相机" / "取消".
    void tapGestureAction(Tile tile);
    void nextButtonAction() {}
    void cardTapGestureAction() {}
    void identifierTapGestureAction() {}

    // The picker's answers.
    void imagePickerControllerDidFinishPickingImage(BankCardPickerController* picker, const QImage& image);
    void imagePickerControllerDidCancel(BankCardPickerController* picker);

    // The size a photograph is scaled to on a screen `screenHeight` points
    // high: unchanged up to 640 x 640, otherwise the longer side becomes the
    // screen height, keeping the aspect ratio.
    static QSizeF scaledSize(QSizeF image, double screenHeight);
    static QImage imageByScalingToSize(const QImage& image, QSizeF size);

    QLabel* curBankNameLabel() const { return m_curBankNameLabel; }
    QLabel* curBankCardLabel() const { return m_curBankCardLabel; }
    AmountTextField* bankCardTextfield() const { return m_bankCardTextfield; }
    QLineEdit* bankNameTextfield() const { return m_bankNameTextfield; }
    QLabel* cardImageView() const { return m_cardImageView; }
    QLabel* identifierImageView() const { return m_identifierImageView; }
    QPushButton* nextButton() const { return m_nextButton; }
    QScrollArea* scrollView() const { return m_scrollView; }
    BankCardPickerController* picker() const { return m_picker.data(); }
    QImage cardImage() const { return m_cardImage; }
    QImage identiferImage() const { return m_identiferImage; }
    Tile currentTap() const { return m_currentTap; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void createUI();
    void textFieldDidBeginEditing();

    QScrollArea* m_scrollView = nullptr;
    QLabel* m_currentImageView = nullptr;
    QLabel* m_curBankNameLabel = nullptr;
    QLabel* m_curBankCardLabel = nullptr;
    AmountTextField* m_bankCardTextfield = nullptr;
    QLineEdit* m_bankNameTextfield = nullptr;
    QLabel* m_cardImageView = nullptr;
    QLabel* m_identifierImageView = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPointer<BankCardPickerController> m_picker;
    QImage m_cardImage;
    QImage m_identiferImage;
    Tile m_currentTap = Tile::None;
    QPointer<ServeForVCOfTextfield> m_serve;
};
