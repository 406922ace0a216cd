// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/packagedigest.h"

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

// A digest of the kind a package record gives (SHA-256, SHA-1 or MD5) through OpenSSL's
// libcrypto, which uses the processor's SHA instructions where it has them; fed piece by
// piece as data arrives, so nothing is read twice.
class StreamDigest
{
public:
    explicit StreamDigest(PackageDigest::Kind kind = PackageDigest::Kind::Sha256);
    ~StreamDigest();
    StreamDigest(const StreamDigest &) = delete;
    StreamDigest &operator=(const StreamDigest &) = delete;

    void addData(const char *data, qint64 length);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // The digest of everything added, in lower-case hex; ends the digest (add nothing after).
    QByteArray hexResult();

    static QByteArray hexOf(const QByteArray &data, PackageDigest::Kind kind = PackageDigest::Kind::Sha256);

private:
    struct ContextFree
    {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};
