#pragma once
// A certificate authority made for one test run, and a server certificate for
// loopback (127.0.0.1 and localhost) signed by it. Clients trust it through
// SSL_CERT_FILE, so TLS verification stays on in every test.
#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryDir;

class TTestCa
{
public:
    // Writes ca.pem, server.pem and server-key.pem into pDir (created when
    // missing, mode 0700); with an empty pDir into a temporary folder that
    // lives as long as the object. Raises std::runtime_error on failure.
    explicit TTestCa(const QString &pDir = QString());
    // The authority another program already made in pDir (its ca.pem, server.pem
    // and server-key.pem), so that two demo servers share one trust file.
    // Raises std::runtime_error when a file is missing.
    static std::unique_ptr<TTestCa> existing(const QString &pDir);
    ~TTestCa();
    TTestCa(const TTestCa &) = delete;
    TTestCa &operator=(const TTestCa &) = delete;

    QString dir() const { return FDir; }
    QString caFile() const;   // the CA certificate (PEM), what clients trust
    QString certFile() const; // the server certificate (PEM), signed by the CA
    QString keyFile() const;  // the server's private key (PEM, unencrypted)
    QByteArray caPem() const;

    // Sets SSL_CERT_FILE of this process to caFile().
    void trustForProcess() const;

    // One CA per process, made on first use and trusted through SSL_CERT_FILE.
    static const TTestCa &shared();

private:
    struct tyReuse
    {
    };
    TTestCa(const QString &pDir, tyReuse);
    std::unique_ptr<QTemporaryDir> FTemp;
    QString FDir;
};
