#pragma once
// The electronic receipt of an approved sale: the result rows, the signature
// as the image service returned it ("隐藏签名" hides it for good), the SMS
// receipt row with the phone field, and the same-day withdrawal button. Every
// way out but the withdrawal leads back to the home screen.
#include "BaseViewController.h"
#include "ScreenRegistry.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class PXBoardShowupAdapter;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class SuccessTableViewCell : public QWidget {
    Q_OBJECT
public:
    SuccessTableViewCell(int width, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }
    QLabel* photoView() const { return m_photoView; }

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
    QLabel* m_photoView;
};

class SignTableViewCell : public QWidget {
    Q_OBJECT
public:
    SignTableViewCell(int width, QWidget* parent = nullptr);
    QLabel* imgvSign() const { return m_imgvSign; }
    QPushButton* btnHideSign() const { return m_btnHideSign; }

private:
    QLabel* m_imgvSign;
    QPushButton* m_btnHideSign;
};

class SendMsgTableViewCell : public QWidget {
    Q_OBJECT
public:
    SendMsgTableViewCell(int width, QWidget* parent = nullptr);
    QLineEdit* txtPhone() const { return m_txtPhone; }
    QPushButton* btnSend() const { return m_btnSend; }
    QPushButton* btnDonotSend() const { return m_btnDonotSend; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLineEdit* m_txtPhone;
    QPushButton* m_btnSend;
    QPushButton* m_btnDonotSend;
};

class SuccessViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit SuccessViewController(const QString& title, QObject* parent = nullptr);

    void setDataList(const QList<QStringList>& rows) { m_dataList = rows; }
    QList<QStringList> dataList() const { return m_dataList; }
    void setImgSign(const QImage& image) { m_imgSign = image; }
    QImage imgSign() const { return m_imgSign; }
    void setDicParams(const QMap<QString, QString>& params) { m_dicParams = params; }
    QMap<QString, QString> dicParams() const { return m_dicParams; }
    void setBatchNumber(const QString& batch) { m_batchNumber = batch; }
    QString batchNumber() const { return m_batchNumber; }
    void setAmount(const QString& amount) { m_amount = amount; }
    QString amount() const { return m_amount; }
    void setSuccess(bool success) { m_success = success; }
    bool success() const { return m_success; }

    // Table geometry and rows.
    int numberOfRows() const;
    int heightForRow(int row) const;
    int tableHeight() const;
    int contentHeight() const;
    bool isSignHidden() const { return m_bIsHideSign; }

    void leftButtonTouchEvent() override;
    void pressHideSignButton();
    void pressSendMsgButton();
    void pressDonotSendMsgButton();
    void pressLiCaiButton();
    // The same-day withdrawal that "D0理财提取" opens, by class name.
    static constexpr ScreenOpening kSameDayWithdrawal = ScreenOpening::of<>("WithdrawStepTwoViewController");
    static constexpr ScreenOpening kOpenings[] = {kSameDayWithdrawal};
    // The earlier completion page for this receipt (no control sends it).
    void buttonAction();
    // The transparent button over the screen while the keyboard is up: ends
    // the phone field's editing, and the keyboard goes with it.
    void finishInput();
    // The keyboard's notices: the view lifts so the phone field stays above
    // the keyboard, and comes back down.
    void keyboardWasShown(const QRectF& endFrame);
    void keyboardWillBeHidden(const QRectF& endFrame);

    QList<SuccessTableViewCell*> rowCells() const { return m_rowCells; }
    SignTableViewCell* signCell() const { return m_signCell; }
    SendMsgTableViewCell* sendMsgCell() const { return m_sendMsgCell; }
    QLineEdit* phoneField() const;
    QWidget* tableView() const { return m_successTV; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QPushButton* liCaiButton() const { return m_liCaiButton; }
    QPushButton* finishInputButton() const { return m_finishInputButton; }
    PXBoardShowupAdapter* boardAdapter() const { return m_boardAdapter; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void reloadTable();

    QList<QStringList> m_dataList;
    QImage m_imgSign;
    QMap<QString, QString> m_dicParams;
    QString m_batchNumber;
    QString m_amount;
    bool m_success = false;
    bool m_bIsHideSign = false;

    QScrollArea* m_scrollView = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_successTV = nullptr;
    QLabel* m_edge = nullptr;
    QPushButton* m_liCaiButton = nullptr;
    QPushButton* m_finishInputButton = nullptr;
    PXBoardShowupAdapter* m_boardAdapter = nullptr;
    QList<SuccessTableViewCell*> m_rowCells;
    SignTableViewCell* m_signCell = nullptr;
    SendMsgTableViewCell* m_sendMsgCell = nullptr;
};
