// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/sha256digest.h"

#include <openssl/evp.h>

// Computes a SHA-256 digest piece by piece in an OpenSSL context owned by the object. The context
// doubles as the state: a failed start or update drops it, after which adding data does nothing
// and the result is an empty array.
void Sha256Digest::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

Sha256Digest::Sha256Digest()
    : m_context(EVP_MD_CTX_new())
{
    // Fails only when memory runs out; a digest that never starts then matches nothing.
    if (m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        m_context.reset();
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::addData(const char *data, qint64 length)
{
    // The length test also keeps a negative value from turning into a huge size_t.
    if (m_context && length > 0 && EVP_DigestUpdate(m_context.get(), data, size_t(length)) != 1)
        m_context.reset();
}

QByteArray Sha256Digest::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_context || EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
        return QByteArray();
    // A second call then returns an empty array.
    m_context.reset();
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray Sha256Digest::hexOf(const QByteArray &data)
{
    Sha256Digest digest;
    digest.addData(data);
    return digest.hexResult();
}
