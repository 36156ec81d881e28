#pragma once
// "费率确认": the tariff records of the last terminal parameter download, one
// of which the merchant picks by hand; confirming signs the terminal in with
// it on the next-day host and, once the sign-in succeeds, stores it as the
// terminal's tariff (the one `DezevTariff` row and the reader's serial under
// "csn"). Until then the configuration in force stays as it was: a failed
// sign-in puts the previous working configuration, kept tariff and host back.
// A successful one keeps the chosen configuration in force, stored or not;
// an older row left by a failed store no longer counts for the reader.
// On opening, the stored tariff, when listed, is marked and put in force.
#include "TableView.h"
#include "ViewController.h"

#include <Tariff.h>

#include <QList>
#include <QPointer>
#include <memory>

class LYTConfig;
namespace pos {
struct ManagedObject;
}
class SignProcess;
class QPushButton;

// The platform cell the screen's rows would use; nothing draws with it.
class TariffTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    using TableViewCell::TableViewCell;
};

class TariffViewController : public ViewController {
    Q_OBJECT
public:
    explicit TariffViewController(QObject* parent = nullptr);
    ~TariffViewController() override;

    void updateData();
    static TariffPtr gainData(const QByteArray& record);
    static QString deleteBlankSpace(const QString& text);
    // Marks the listed row equal to the first stored row, when there is one.
    void isEqualToDezevTariff(const QList<pos::ManagedObject>& rows);
    void settingButtonAction();
    void didSelectRow(int row);

    // The row's text: "无费率", or the rate and its cap.
    static QString rowText(const Tariff& tariff);

    TableView* tableView() const { return m_tableView; }
    QPushButton* settingButton() const { return m_settingButton; }
    const QList<TariffPtr>& listArray() const { return m_listArray; }
    SignProcess* signProcess() const;
    // The listed row that is marked chosen; -1 when none.
    int selectedRow() const;

    static inline const QString kTitle = QStringLiteral("费率确认");
    static inline const QString kNoFee = QStringLiteral("无费率");

protected:
    void viewDidLoad() override;

private:
    void createUI();
    void signInFinished(const QString& outcome);

    TableView* m_tableView = nullptr;
    QPushButton* m_settingButton = nullptr;
    QList<TariffPtr> m_listArray;
    QPointer<SignProcess> m_signProcess;

    // What was in force before the confirmation, put back when the sign-in fails.
    struct Previous {
        std::shared_ptr<LYTConfig> config;
        TariffPtr tariff;
        QString isSuccessOfPrevious;
        int serverType = 0;
    };
    std::unique_ptr<Previous> m_previous;
};
