#pragma once
// The camera picker: a full-screen view of what the camera sees, with a shutter
// and "取消". The photograph's size comes from the camera stand-in's setting
// "device/camera/photoSize" ("2448x3264" unless set).
#include "ViewController.h"

#include <QImage>
#include <functional>

class QPushButton;

class ImagePickerController : public ViewController {
    Q_OBJECT
public:
    explicit ImagePickerController(QObject* parent = nullptr);
    // The picker may be shown only when the camera can be used.
    static bool isSourceTypeAvailable();
    static QSize photoSize();

    void setDidFinishPickingImage(std::function<void(const QImage&)> fn) { m_didFinish = std::move(fn); }
    void setDidCancel(std::function<void()> fn) { m_didCancel = std::move(fn); }
    QPushButton* shutterButton() const { return m_shutter; }
    QPushButton* cancelButton() const { return m_cancel; }
    void takePicture();

protected:
    void viewDidLoad() override;

private:
    std::function<void(const QImage&)> m_didFinish;
    std::function<void()> m_didCancel;
    QPushButton* m_shutter = nullptr;
    QPushButton* m_cancel = nullptr;
};
