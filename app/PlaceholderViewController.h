#pragma once
// A plain screen standing in for one that a later subsystem provides: titled
// with the text of what opened it. The agreement stand-in also has a continue
// button that runs the kept callback, as the agreement screen does.
#include "ScreenContracts.h"
#include "ViewController.h"

#include <QString>

class PlaceholderViewController : public ViewController, public AgreementScreen, public ReviewResultScreen,
                                  public InquiryScreen {
    Q_OBJECT
public:
    explicit PlaceholderViewController(const QString& title, const QString& standsFor, QObject* parent = nullptr);

    // The class name of the screen this one stands in for.
    QString standsFor() const { return m_standsFor; }
    // With a callback the screen shows a continue button that calls it.
    void back(std::function<void()> agreed) override;
    void setLayer_back(int layer) override { m_layerBack = layer; }
    int layer_back() const { return m_layerBack; }
    void setDependency(int dependency) override { m_dependency = dependency; }
    int dependency() const { return m_dependency; }

    static inline const QString kContinueText = QStringLiteral("同意并继续");

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void buildContinueButton();
    QString m_standsFor;
    std::function<void()> m_agreed;
    int m_layerBack = 0;
    int m_dependency = 0;
};
