#pragma once
// "确认用户协议": the merchant agreement of the first login. The merchant reads
// the page to its end (or it fits without scrolling), ticks
// "同意相关的商户协议条款" and continues with "下一步", which calls the opener's
// continuation once.
#include "ScreenContracts.h"
#include "ViewController.h"

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

class InterviewTwoViewController : public ViewController, public AgreementScreen {
    Q_OBJECT
public:
    explicit InterviewTwoViewController(QObject* parent = nullptr);
    ~InterviewTwoViewController() override;

    // The continuation, called once when the merchant has agreed and continues.
    void back(std::function<void()> agreed) override;

    // The agreement page shown: the packaged one unless a test gives another
    // before the screen loads.
    static QString packagedAgreementHtml();
    void setAgreementHtml(const QString& html) { m_html = html; }

    QTextBrowser* webView() const { return m_webView; }
    QWidget* bottomView() const { return m_bottomView; }
    QPushButton* agreeButton() const { return m_agreeButton; }
    QLabel* agreementLabel() const { return m_agreementLabel; }
    QPushButton* nextButton() const { return m_nextButton; }
    // 1 once the page has been read to its end (for good), 2 before.
    int isReachBottom() const { return m_isReachBottom; }
    // 1 while the box is ticked, 2 when not.
    int isAgreeMent() const { return m_isAgreeMent; }

    void agreeButtonAction();
    void nextButtonAction();
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void scrollViewDidScroll();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUI();
    void popup(const QString& title, const QString& message);

    QTextBrowser* m_webView = nullptr;
    QWidget* m_bottomView = nullptr;
    QPushButton* m_agreeButton = nullptr;
    QLabel* m_agreementLabel = nullptr;
    QPushButton* m_nextButton = nullptr;
    std::function<void()> m_agreementBack;
    QString m_html;
    int m_isReachBottom = 2;
    int m_isAgreeMent = 2;
    bool m_continued = false;
    bool m_loading = false;
};
