/*
 * Makes a certificate authority and a loopback server certificate with OpenSSL and hands them over
 * as PEM files. The main constructor generates two keys, lets the authority sign itself and then
 * the server certificate, and writes three files. The authority's private key is not among them
 * and is gone when the constructor ends, so a folder cannot issue further certificates later.
 * existing() reuses such a folder after checking that the files are there, and shared() keeps one
 * authority for the whole process.
 */
#include "TestCa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <string>

namespace {

// Frees an OpenSSL object at the end of the scope, also when a later Check throws. Copying is off
// because two owners would free the same pointer twice.
template <typename T, void (*Free)(T *)> struct TOwned
{
    T *p = nullptr;
    explicit TOwned(T *pPtr) : p(pPtr) {}
    ~TOwned()
    {
        if (p)
            Free(p);
    }
    TOwned(const TOwned &) = delete;
    TOwned &operator=(const TOwned &) = delete;
};
using TKey = TOwned<EVP_PKEY, EVP_PKEY_free>;
using TCert = TOwned<X509, X509_free>;

void Check(bool pOk, const char *pWhat)
{
    if (!pOk)
        throw std::runtime_error(std::string("test CA: ") + pWhat);
}

// The context supplies the keys that values such as "hash" (the subject's) and "keyid" (the
// issuer's) are computed from, so the public key must be set on the certificate first.
// X509_add_ext stores a copy, hence the free at the end.
void AddExt(X509 *pCert, X509 *pIssuer, int pNid, const char *pValue)
{
    X509V3_CTX lCtx;
    X509V3_set_ctx_nodb(&lCtx);
    X509V3_set_ctx(&lCtx, pIssuer, pCert, nullptr, nullptr, 0);
    X509_EXTENSION *lExt = X509V3_EXT_conf_nid(nullptr, &lCtx, pNid, pValue);
    Check(lExt != nullptr, "extension");
    X509_add_ext(pCert, lExt, -1);
    X509_EXTENSION_free(lExt);
}

QByteArray RandomHex(int pBytes)
{
    QByteArray lRaw(pBytes, '\0');
    Check(RAND_bytes(reinterpret_cast<unsigned char *>(lRaw.data()), pBytes) == 1, "random");
    return lRaw.toHex();
}

// A null pIssuer makes a self-signed authority, anything else a server certificate signed with
// pIssuerKey. The caller owns the result.
X509 *MakeCert(EVP_PKEY *pKey, const QByteArray &pCn, X509 *pIssuer, EVP_PKEY *pIssuerKey)
{
    X509 *lCert = X509_new();
    Check(lCert != nullptr, "X509_new");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(lCert, 2);
    BIGNUM *lSerial = BN_new();
    // At most 63 bits, so the serial number stays positive in eight bytes.
    BN_rand(lSerial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(lSerial, X509_get_serialNumber(lCert));
    BN_free(lSerial);
    // Valid from an hour ago, so a clock that runs slightly behind still accepts it, and for 30
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(lCert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(lCert), 30L * 24 * 3600);
    X509_set_pubkey(lCert, pKey);
    X509_NAME *lName = X509_get_subject_name(lCert);
    X509_NAME_add_entry_by_txt(lName, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Zendrak tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(lName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(pCn.constData()), -1,
                               -1, 0);
    const bool lIsCa = pIssuer == nullptr;
    X509 *lIssuer = lIsCa ? lCert : pIssuer;
    // For the authority lIssuer is the certificate itself, so its subject name must be complete
    // before it is copied here.
    X509_set_issuer_name(lCert, X509_get_subject_name(lIssuer));
    AddExt(lCert, lIssuer, NID_subject_key_identifier, "hash");
    if (lIsCa) {
        AddExt(lCert, lIssuer, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(lCert, lIssuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Taken from the issuer's subject key identifier, and "always" makes its absence an error.
        // That is why the authority gets one too.
        AddExt(lCert, lIssuer, NID_authority_key_identifier, "keyid:always");
        AddExt(lCert, lIssuer, NID_basic_constraints, "critical,CA:FALSE");
        AddExt(lCert, lIssuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExt(lCert, lIssuer, NID_ext_key_usage, "serverAuth");
        // Clients match the host they connect to against this list, so another name or address is
        // refused even though the authority is trusted.
        AddExt(lCert, lIssuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last, as the signature covers all fields and extensions set above.
    Check(X509_sign(lCert, lIsCa ? pKey : pIssuerKey, EVP_sha256()) > 0, "X509_sign");
    return lCert;
}

// Writes the certificate when pCert is given and otherwise the private key, so callers pass one of
// them and null for the other. The file is closed before the result is checked, so a failed write
// does not leak it.
void WritePem(const QString &pFile, X509 *pCert, EVP_PKEY *pKey)
{
    const QByteArray lPath = QFile::encodeName(pFile);
    BIO *lBio = BIO_new_file(lPath.constData(), "w");
    Check(lBio != nullptr, "cannot write PEM file");
    const bool lOk = pCert ? PEM_write_bio_X509(lBio, pCert) == 1
                           : PEM_write_bio_PrivateKey(lBio, pKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(lBio);
    Check(lOk, "PEM write");
}

} // namespace

TTestCa::TTestCa(const QString &pDir)
{
    if (pDir.isEmpty()) {
        FTemp = std::make_unique<QTemporaryDir>();
        Check(FTemp->isValid(), "temporary folder");
        FDir = FTemp->path();
    } else {
        FDir = QDir(pDir).absolutePath();
        Check(QDir().mkpath(FDir), "cannot create folder");
        QFile::setPermissions(FDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    TKey lCaKey(EVP_EC_gen("P-256"));
    TKey lServerKey(EVP_EC_gen("P-256"));
    Check(lCaKey.p && lServerKey.p, "key generation");
    // A distinct name per CA, so that two of them in one run never vouch for each other.
    TCert lCa(MakeCert(lCaKey.p, "Zendrak test CA " + RandomHex(6), nullptr, nullptr));
    TCert lServer(MakeCert(lServerKey.p, "localhost", lCa.p, lCaKey.p));

    WritePem(caFile(), lCa.p, nullptr);
    WritePem(certFile(), lServer.p, nullptr);
    WritePem(keyFile(), nullptr, lServerKey.p);
    QFile::setPermissions(keyFile(), QFile::ReadOwner | QFile::WriteOwner);
}

// The empty tag type sets this constructor apart from the one that creates files. FTemp stays
// null, so the folder is left in place when the object goes.
TTestCa::TTestCa(const QString &pDir, tyReuse) : FDir(QDir(pDir).absolutePath())
{
    for (const QString &file : {caFile(), certFile(), keyFile()})
        Check(QFileInfo::exists(file), "no certificate authority in the folder");
}

std::unique_ptr<TTestCa> TTestCa::existing(const QString &pDir)
{
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<TTestCa>(new TTestCa(pDir, tyReuse()));
}

// Defined here because the header only declares QTemporaryDir, and deleting FTemp needs the
// complete type.
TTestCa::~TTestCa() = default;

QString TTestCa::caFile() const
{
    return FDir + QStringLiteral("/ca.pem");
}
QString TTestCa::certFile() const
{
    return FDir + QStringLiteral("/server.pem");
}
QString TTestCa::keyFile() const
{
    return FDir + QStringLiteral("/server-key.pem");
}

QByteArray TTestCa::caPem() const
{
    QFile lFile(caFile());
    // A file that cannot be opened gives an empty array, not an exception.
    return lFile.open(QIODevice::ReadOnly) ? lFile.readAll() : QByteArray();
}

void TTestCa::trustForProcess() const
{
    // OpenSSL reads the variable when a context loads its default trust, so this has to happen
    // before the client sets up TLS.
    qputenv("SSL_CERT_FILE", QFile::encodeName(caFile()));
}

const TTestCa &TTestCa::shared()
{
    // Both statics are initialised once, in this order, even with several threads calling. The
    // temporary folder lasts until the process exits.
    static const TTestCa lCa;
    static const bool lTrusted = (lCa.trustForProcess(), true);
    (void)lTrusted;
    return lCa;
}
