#pragma once
// What the application delegate needs of the signature screen and of the sale
// driver to keep an unsent signature at termination.
#include <QImage>

class SignaturePadSource {
public:
    virtual ~SignaturePadSource() = default;
    // The pad has completed strokes (its linesCompleted is not empty).
    virtual bool hasCompletedLines() const = 0;
    virtual QImage captureImage() const = 0;
};

class SignatureUploadState {
public:
    virtual ~SignatureUploadState() = default;
    // YES once the sale's signature upload was accepted.
    virtual bool isSaveImage() const = 0;
};
