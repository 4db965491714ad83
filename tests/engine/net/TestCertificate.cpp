/*
 * Makes a P-256 key and a certificate signed with it in memory through OpenSSL, and returns both
 * as PEM text. Owning pointers free the OpenSSL objects on each early return. Signing comes after
 * the fields and extensions are set, because the signature covers them.
 */
#include "engine/net/TestCertificate.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Engine::Testing {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::string BioText(BIO* bio)
{
    // BIO_CTRL_INFO yields a pointer into the BIO's own buffer, so the text is copied before the
    // caller frees the BIO.
    char* data = nullptr;
    long size = BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);
    if (size <= 0 || !data)
        return {};
    return std::string(data, static_cast<size_t>(size));
}

bool AddExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX context;
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
    X509_EXTENSION_free(extension);
    return added;
}

} // namespace

TestCertificate MakeSelfSignedCertificate(const std::string& subjectAltNames)
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    std::unique_ptr<X509, CertFree> cert(X509_new());
    if (!key || !cert)
        return {};
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting a minute in the past tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("zorel test"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    // X509_sign returns the signature size, so 0 is its failure value.
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_subject_alt_name, subjectAltNames) ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return {};

    std::unique_ptr<BIO, BioFree> certBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, BioFree> keyBio(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the key is written unencrypted.
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return {BioText(certBio.get()), BioText(keyBio.get())};
}

} // namespace Engine::Testing
