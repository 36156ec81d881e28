#pragma once
// The services around a sale: the picture host's signature and card
// photograph uploads and the signature download, and the re-confirmation
// host's transaction and signature re-confirmations (each with its `mac`
// checked against the shared re-confirmation key) and card photograph check.
// A transaction is re-confirmed when the acquiring host approved a sale
// matching it on every key (order id and time, batch, trace, terminal,
// merchant); a signature when the picture host stored it.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

namespace sim {

class AcquirerPeer;
class PicturePeer;
class ReconfirmPeer;
class SimHost;

class SaleServices : public QObject {
    Q_OBJECT
public:
    SaleServices(PicturePeer& picture, ReconfirmPeer& reconfirm, AcquirerPeer& acquirer);
    static SaleServices* of(const SimHost& host);

    // The key shared with the app ("reconfirm/key" of the settings named by
    // POS_SETTINGS; the demo value otherwise).
    void setReconfirmKey(const QString& key) { m_key = key; }
    QString reconfirmKey() const { return m_key; }
    // Whether the card photograph check asks for a photograph.
    void setCardPhotoRequired(bool required) { m_photoRequired = required; }

    // Stored images by "batch|trace|merchant|terminal".
    static QString keyOf(const QString& batch, const QString& trace, const QString& merchant, const QString& terminal);
    QMap<QString, QByteArray> signatures() const { return m_signatures; }
    QMap<QString, QByteArray> cardPhotos() const { return m_cardPhotos; }
    int badMacs() const { return m_badMacs; }

    static inline const QString kSaveSignature = QStringLiteral("/image_pos/saveImage.do");
    static inline const QString kSaveCardPhoto = QStringLiteral("/image_pos/saveTranCardImage.do");
    static inline const QString kGetSignature = QStringLiteral("/image_get/getAppTranImage.htm");
    static inline const QString kTransValidate = QStringLiteral("/moto_merchant/transvalidate.htm");
    static inline const QString kImageValidate = QStringLiteral("/moto_merchant/imagevalidate.htm");
    static inline const QString kFixedValidate = QStringLiteral("/moto_merchant/transFixedvalidate.htm");

private:
    QString m_key;
    bool m_photoRequired = true;
    QMap<QString, QByteArray> m_signatures;
    QMap<QString, QByteArray> m_cardPhotos;
    int m_badMacs = 0;
};

} // namespace sim
