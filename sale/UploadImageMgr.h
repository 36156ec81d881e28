#pragma once
// The transaction image service: the card photograph upload and the stored
// signature download on the picture host, and the question whether a card
// photograph is needed on the re-confirmation host. UploadImageWeb makes the
// requests and reads the answers; UploadImageMgr, the one entry of the rest of
// the app, shows failed uploads and downloads in the standard box and asks the
// photograph question twice, handing on the second answer.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

// What keys one transaction image.
struct CardImageInfo {
    QString version, type; // kept, never sent
    QString batchNumber;
    QString posTraceNo;
    QString merchantNo;
    QString terminalNo;
};

class UploadImageWeb {
public:
    using Done = std::function<void(int status, const QString& message)>;
    using ImageDone = std::function<void(int status, const QImage& image, const QString& message)>;
    using CheckDone = std::function<void(int status, bool required, const QString& message)>;

    void uploadImage(const QImage& image, const CardImageInfo& info, Done done);
    void getSignImage(const QString& batch, const QString& trace, const QString& merchantNo, const QString& termNo,
                      ImageDone done);
    void shouldUploadCardImage(const QString& fixAmount, const QString& merchantNo, const QString& termNo,
                               const QString& cardNo, CheckDone done);

    // Reading a reply body: the status and the text, by the operation's code table.
    enum class Operation { Upload, Download, Check };
    struct Answer {
        int status = 0;
        QString message;
        QString code;
        QImage image;       // download only
        bool required = false; // check only
    };
    static Answer readReply(Operation op, const QByteArray& body);
    static QString unknownCodeText(const QString& code);

    static constexpr const char* kUploadPath = "/image_pos/saveTranCardImage.do?";
    static constexpr const char* kDownloadPath = "/image_get/getAppTranImage.htm?";
    static constexpr const char* kCheckPath = "/moto_merchant/transFixedvalidate.htm?";
};

class UploadImageMgr {
public:
    UploadImageMgr();

    void uploadImage(const QImage& image, const CardImageInfo& info, UploadImageWeb::Done done);
    void getSignImageWithBatchNum(const QString& batch, const QString& trace, const QString& merchantNo,
                                  const QString& termNo, UploadImageWeb::ImageDone done);
    void shouldUploadCardImageWithFixAmount(const QString& fixAmount, const QString& merchantNo,
                                            const QString& termNo, const QString& cardNo,
                                            UploadImageWeb::CheckDone done);

private:
    std::shared_ptr<UploadImageWeb> m_web;
};
