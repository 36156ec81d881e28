#pragma once
// A large-amount sale's card photograph: the merchant photographs the front of
// the cardholder's card and uploads it; only an accepted upload lets the sale
// go on to the signature. No back button: the screen is left forward only.
#include "BaseViewController.h"
#include "UploadImageMgr.h"

#include <QImage>
#include <functional>

class QLabel;
class QPushButton;

// The camera picker of the platform's stand-in.
class ImagePickUtil {
public:
    enum class Source { Camera, PhotoLibrary };
    // Takes a picture from the source for the delegate, or shows "设备不支持拍照.".
    static void getMediaFromSource(Source source, bool onlyImage, bool onlyMovie, ViewController* presentedTarget,
                                   class UploadCardImageViewController* delegateTarget);
    static void getMediaFromSource(Source source, bool onlyImage, bool onlyMovie,
                                   class UploadCardImageViewController* target);
    // The size of the picture the camera stand-in takes (setting "device/cameraSize", "WxH").
    static QSize captureSize();
};

class UploadCardImageViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit UploadCardImageViewController(const QString& title, QObject* parent = nullptr);

    void setStrCardNo(const QString& cardNo) { m_strCardNo = cardNo; }
    QString strCardNo() const { return m_strCardNo; }
    void setImgInfo(const CardImageInfo& info) { m_imgInfo = info; }
    CardImageInfo imgInfo() const { return m_imgInfo; }
    void setDidUploadCardImgSuccessHandler(std::function<void(bool)> handler) { m_handler = std::move(handler); }

    void pressSelImageButton();
    void pressUploadButton();
    // The picker's answers: the edited picture (null when none), or a cancel.
    void imagePickerControllerDidFinishPicking(const QImage& edited);
    void imagePickerControllerDidCancel();

    // The image redrawn into a bitmap of that size at scale 1.
    static QImage imageByScalingToSize(const QImage& image, QSizeF size);
    // The size a taken photograph is held at on a screen `screenHeight` points high.
    static QSize scaledSize(QSize image, int screenHeight);

    QImage photo() const { return m_photo; }
    QLabel* cardNoLabel() const { return m_cardNoLabel; }
    QLabel* cardImageView() const { return m_cardImageView; }
    QPushButton* selImageButton() const { return m_selImageButton; }
    QPushButton* uploadButton() const { return m_uploadButton; }

protected:
    void viewDidLoad() override;

private:
    QString m_strCardNo;
    CardImageInfo m_imgInfo;
    std::function<void(bool)> m_handler;
    bool m_reportedSuccess = false;
    QImage m_photo;
    QLabel* m_cardNoLabel = nullptr;
    QLabel* m_cardImageView = nullptr;
    QPushButton* m_selImageButton = nullptr;
    QPushButton* m_uploadButton = nullptr;
};
