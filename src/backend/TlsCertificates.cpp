/*
 * Provides a local CA and a server certificate signed by it, as PEM files in one folder. Ensure
 * keeps the files when Reusable finds that they fit together, name the wanted addresses and have
 * enough time left; otherwise Create makes new keys and certificates and writes them all again.
 * The CA's private key exists only in memory while Create runs, so a new server certificate comes
 * with a new CA, and clients that trust the old ca.pem need the new one.
 */
#include "backend/TlsCertificates.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "backend/SecureFile.h"
#include "engine/base/Log.h"

namespace Backend {

namespace {

// One deleter for all the OpenSSL handles; the pointer type picks the matching free function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;

constexpr long kDay = 86400;
constexpr long kCaDays = 3650;
constexpr long kServerDays = 825;
// Taken off both lifetimes: a server certificate made for 825 days is replaced from day 818 on, at
// the next call of Ensure.
constexpr long kRenewBeforeDays = 7;

KeyPtr NewKey() { return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// The value uses the syntax of OpenSSL's configuration files. Both certificates go into the
// context because some values are worked out from them: "hash" from the subject's public key,
// "keyid" from the issuer's key identifier. Those parts must therefore be set before the call.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding it
    // worked. The -1 appends it at the end.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool SetRandomSerial(X509* cert)
{
    std::unique_ptr<BIGNUM, Free> serial(BN_new());
    // 127 bits keep the number within 16 bytes, below the 20 that X.509 allows. Each new CA has
    // the same name as the last, so random serials keep their certificates apart.
    return serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
           BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr;
}

// A certificate for `key` named `commonName`, valid for `days`, without
// extensions or signature yet.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, long days)
{
    CertPtr cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !SetRandomSerial(cert.get()))
        return nullptr;
    // Starts an hour in the past, so that a client whose clock runs slightly behind does not
    // reject a new certificate as not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // The longest span, 3650 * 86400 = 315360000 seconds, still fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Zorel"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    if (X509_set_pubkey(cert.get(), key) != 1)
        return nullptr;
    return cert;
}

std::string FromBio(BIO* bio)
{
    char* data = nullptr;
    // The pointer leads into memory that the BIO owns, so the bytes are copied into a string
    // before the caller frees it. An empty string stands for failure, which Create tests for.
    long length = BIO_ctrl(bio, BIO_CTRL_INFO, 0, static_cast<void*>(&data));
    return length > 0 && data ? std::string(data, static_cast<size_t>(length)) : std::string();
}

std::string CertificatePem(X509* cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    return bio && PEM_write_bio_X509(bio.get(), cert) == 1 ? FromBio(bio.get()) : std::string();
}

std::string KeyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the PEM is unencrypted and ReadKey can load it without a passphrase.
    return bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1
               ? FromBio(bio.get())
               : std::string();
}

// The object `parse` reads from the PEM text in `file`. The BIO only
// borrows the text, so it is freed before the text.
template <class Ptr, class Parse>
Ptr ReadPem(const std::string& file, Parse parse)
{
    const auto pem = SecureFile::Read(file, 1 << 20);
    // Text that could not be read and text that does not parse both end as a null pointer, which
    // Reusable takes as a reason to start afresh.
    if (!pem)
        return nullptr;
    Ptr parsed;
    {
        BioPtr bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
        if (bio)
            parsed.reset(parse(bio.get()));
    }
    return parsed;
}

CertPtr ReadCertificate(const std::string& file)
{
    return ReadPem<CertPtr>(file, [](BIO* bio) { return PEM_read_bio_X509(bio, nullptr, nullptr, nullptr); });
}

KeyPtr ReadKey(const std::string& file)
{
    return ReadPem<KeyPtr>(file, [](BIO* bio) { return PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr); });
}

bool ValidFor(X509* cert, long seconds)
{
    time_t limit = std::time(nullptr) + seconds;
    // X509_cmp_time returns 0 on an error, so a time it cannot read counts as not valid for long
    // enough.
    return X509_cmp_time(X509_get0_notAfter(cert), &limit) > 0;
}

// True when the three files form a CA, a server certificate it signed that
// stays valid for another week and names every one of `ips`, and that
// certificate's key.
bool Reusable(const TlsFiles& files, const std::vector<std::string>& ips)
{
    auto ca = ReadCertificate(files.caFile);
    auto server = ReadCertificate(files.certificateFile);
    auto key = ReadKey(files.keyFile);
    if (!ca || !server || !key)
        return false;
    for (const std::string& ip : ips) {
        // Only 1 means a match; an address that cannot be parsed gives a negative result and also
        // counts as not named. Further addresses in the certificate do no harm, so a shorter list
        // does not force a new one.
        if (X509_check_ip_asc(server.get(), ip.c_str(), 0) != 1)
            return false;
    }
    // Borrowed from the certificate, so it must not be freed here.
    EVP_PKEY* caKey = X509_get0_pubkey(ca.get());
    // X509_verify checks the signature alone and not the dates, hence the separate tests of both
    // lifetimes.
    return caKey && X509_verify(server.get(), caKey) == 1 && X509_check_private_key(server.get(), key.get()) == 1 &&
           ValidFor(server.get(), kRenewBeforeDays * kDay) && ValidFor(ca.get(), kRenewBeforeDays * kDay);
}

bool Create(const TlsFiles& files, const std::vector<std::string>& ips, std::string* error)
{
    std::string names = "IP:127.0.0.1,DNS:localhost";
    for (const std::string& ip : ips)
        names += ",IP:" + ip;
    auto fail = [error](const char* what) {
        if (error)
            *error = std::string("cannot create the TLS certificates: ") + what;
        return false;
    };
    KeyPtr caKey = NewKey();
    KeyPtr serverKey = NewKey();
    if (!caKey || !serverKey)
        return fail("key generation failed");
    CertPtr ca = NewCertificate(caKey.get(), "Zorel backend local CA", kCaDays);
    // The CA is its own issuer, and pathlen:0 lets it sign end certificates but no further CAs.
    // Signing comes last because the signature covers everything set before it. X509_sign returns
    // the signature's size, so 0 means failure.
    if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
        !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return fail("the CA certificate");
    CertPtr server = NewCertificate(serverKey.get(), "127.0.0.1", kServerDays);
    // The issuer name must equal the CA's subject for a client to link the two. "keyid:always"
    // fails if the CA has no key identifier, so the CA's extensions have to be complete by now.
    // The signature is made with the CA's key, not the server's.
    if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) != 1 ||
        !AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), ca.get(), NID_subject_alt_name, names.c_str()) ||
        !AddExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return fail("the server certificate");
    const std::string keyPem = KeyPem(serverKey.get());
    const std::string caPem = CertificatePem(ca.get());
    const std::string serverPem = CertificatePem(server.get());
    // All three texts are ready before the first file is written, so an encoding failure leaves
    // the existing files untouched.
    if (keyPem.empty() || caPem.empty() || serverPem.empty())
        return fail("PEM encoding failed");
    // The key first, so that a crash in between never leaves a certificate
    // whose key is missing in a way that looks reusable.
    return SecureFile::WritePrivate(files.keyFile, keyPem, error) &&
           SecureFile::Write(files.certificateFile, serverPem, error) && SecureFile::Write(files.caFile, caPem, error);
}

} // namespace

std::optional<TlsFiles> TlsCertificates::Ensure(const std::string& folder, std::string* error,
                                                const std::vector<std::string>& extraIps)
{
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = "cannot create " + folder + ": " + ec.message();
        return std::nullopt;
    }
    const std::filesystem::path root(folder);
    TlsFiles files{(root / "ca.pem").string(), (root / "server.pem").string(), (root / "server.key").string()};
    // Keeping files that still fit spares clients from having to trust a new CA at each start.
    if (Reusable(files, extraIps))
        return files;
    if (!Create(files, extraIps, error))
        return std::nullopt;
    std::string named = "127.0.0.1";
    for (const std::string& ip : extraIps)
        named += ", " + ip;
    Engine::Log::Line("backend: created a CA and a server certificate for " + named + " in " + folder);
    return files;
}

} // namespace Backend
