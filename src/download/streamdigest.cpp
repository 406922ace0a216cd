// SPDX-License-Identifier: GPL-3.0-or-later
#include "download/streamdigest.h"

#include <openssl/evp.h>

namespace {

// Computes a package digest piece by piece through OpenSSL's EVP interface, or that of one whole
// array in a single call. The constructor starts a context for the chosen kind, addData() feeds it
// and hexResult() finishes it. A null context marks a digest that did not start, failed while data
// was added or has already been read: more data is then passed over and the result is empty.
const EVP_MD *algorithmOf(PackageDigest::Kind kind)
{
    switch (kind) {
    case PackageDigest::Kind::Sha256:
        return EVP_sha256();
    case PackageDigest::Kind::Sha1:
        return EVP_sha1();
    case PackageDigest::Kind::Md5:
        return EVP_md5();
    case PackageDigest::Kind::None:
        break;
    }
    return nullptr;
}

} // namespace

void StreamDigest::ContextFree::operator()(evp_md_ctx_st *context) const
{
    EVP_MD_CTX_free(context);
}

StreamDigest::StreamDigest(PackageDigest::Kind kind)
    : m_context(EVP_MD_CTX_new())
{
    // Fails only when memory runs out (or without a kind); a digest that never starts
    // then matches nothing.
    const EVP_MD *algorithm = algorithmOf(kind);
    if (m_context && (!algorithm || EVP_DigestInit_ex(m_context.get(), algorithm, nullptr) != 1))
        m_context.reset();
}

StreamDigest::~StreamDigest() = default;

void StreamDigest::addData(const char *data, qint64 length)
{
    if (m_context && length > 0 && EVP_DigestUpdate(m_context.get(), data, size_t(length)) != 1)
        m_context.reset();
}

QByteArray StreamDigest::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_context || EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
        return QByteArray();
    // The context goes once the result is taken, so a second call gives an empty array. SHA-256
    // fills 32 bytes here, which become 64 hex digits.
    m_context.reset();
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray StreamDigest::hexOf(const QByteArray &data, PackageDigest::Kind kind)
{
    StreamDigest digest(kind);
    digest.addData(data);
    return digest.hexResult();
}
