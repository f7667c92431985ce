#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

void FuzzPrivateHome()
{
    // Removed at exit with what the target wrote there (a key file among them).
    static QTemporaryDir home;
    static const bool ready = [] {
        if (!home.isValid())
            FuzzFail("no temporary folder");
        for (const char *sub : {"config", "data", "state", "cache"})
            QDir(home.path()).mkpath(QString::fromLatin1(sub));
        const QByteArray root = QFile::encodeName(home.path());
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
        return true;
    }();
    (void)ready;
}

QString FuzzInputFile(const QString &pName, const uint8_t *pData, size_t pSize)
{
    // Removed at exit. The temporary folder when one is set (the test runner checks it is left
    // empty), else memory where there is one.
    static QTemporaryDir cDir(
        (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
             ? QStringLiteral("/dev/shm")
             : QDir::tempPath()) +
        QStringLiteral("/zdk-fuzz-XXXXXX"));
    const QString path = cDir.filePath(pName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FuzzFail("cannot write the input file");
    file.write(reinterpret_cast<const char *>(pData), qint64(pSize));
    return path;
}

void FuzzFail(const char *pWhat)
{
    std::fprintf(stderr, "fuzz target: %s\n", pWhat);
    std::abort();
}
