#pragma once
// "关于我们": the application icon and its version. The store check is built
// but no control reaches it.
#include "ViewController.h"

#include <QString>

class QLabel;
class QPushButton;

class VersionController : public ViewController {
    Q_OBJECT
public:
    explicit VersionController(QObject* parent = nullptr);
    bool shouldAutorotate() const override { return true; }
    Orientation supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    QPushButton* iconButton() const { return m_icon; }
    QLabel* versionLabel() const { return m_label; }
    void onCheckVersion();
    // Reads the store's reply; true when it offered the update.
    bool parseStoreReply(const QByteArray& body);
    // The store's newest version and its page as its reply names them; no
    // version for an empty or unreadable reply or one without results.
    struct StoreRelease {
        QString version;
        QString trackUrl;
    };
    static StoreRelease readStoreReply(const QByteArray& body);

protected:
    void viewDidLoad() override;

private:
    QPushButton* m_icon = nullptr;
    QLabel* m_label = nullptr;
};
