#include "SecureBuffer.h"

#include <QString>
#include <openssl/crypto.h>

namespace pos {
void secureWipe(void* p, std::size_t n)
{
    if (p && n)
        OPENSSL_cleanse(p, n);
}
void secureWipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach(); // never wipe a buffer someone else still shares
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}
void secureWipe(QString& text)
{
    // A text another holder still shares (a reader command's copy, on its own
    // thread) is that holder's to drop: detaching it here would only make one
    // more copy of the secret, made while the other thread may free the first.
    if (!text.isEmpty() && text.isDetached())
        OPENSSL_cleanse(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}
} // namespace pos
