#pragma once
// "实名认证" for a rejected merchant: the registration form filled from the
// record the back end keeps, with the holder's name, identity number,
// merchant type and company fields locked. Only photographs taken here are
// sent again; the signature screen sends the corrected record, and the
// under-review screen follows.
#include "RegisterPhaseTwoViewController.h"

#include <memory>

class PatchBoltModel;

class PatchBoltViewController : public RegisterPhaseTwoViewController {
    Q_OBJECT
public:
    explicit PatchBoltViewController(QObject* parent = nullptr);
    ~PatchBoltViewController() override;

    std::shared_ptr<PatchBoltModel> patchBoltModel() const { return m_patchBoltModel; }

    void parseCityAndProvinceData(const QByteArray& body) override;
    void parseGetMerchantMessageData(const QByteArray& body) override;
    // Fills the form from the record and locks the fixed fields.
    void loadData();
    void nextButtonAction() override;
    void validateBankCardNetworking() override;
    void parseValidateBankCardNetworkBackData(const QByteArray& body) override;


protected:
    void viewDidLoad() override;

private:
    void popWithBox(const QString& title, const QString& message);
    void takeOverPicks();
    void presentSignature();
    std::shared_ptr<PatchBoltModel> m_patchBoltModel;
};
