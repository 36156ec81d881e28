#pragma once
// The camera picker of the phone, standing on the simulated camera: it shows
// what the camera sees and hands the taken picture (or the cancel) to its
// owner, which dismisses it.
#include "ViewController.h"

#include <QImage>
#include <functional>

class QLabel;
class QPushButton;

class BankCardPickerController : public ViewController {
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera };
    explicit BankCardPickerController(QObject* parent = nullptr);

    void setSourceType(SourceType t) { m_sourceType = t; }
    SourceType sourceType() const { return m_sourceType; }
    bool allowsEditing() const { return false; }

    // The delegate's two answers.
    std::function<void(BankCardPickerController*, const QImage&)> didFinishPickingImage;
    std::function<void(BankCardPickerController*)> didCancel;

    // The shutter: the picture of that size (default: the camera's own) goes to the delegate.
    void takePicture(QSize size = QSize(2448, 3264));
    void cancel();

    QPushButton* shutterButton() const { return m_shutter; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void viewDidLoad() override;

private:
    SourceType m_sourceType = SourceType::PhotoLibrary;
    QLabel* m_preview = nullptr;
    QPushButton* m_shutter = nullptr;
    QPushButton* m_cancel = nullptr;
};
