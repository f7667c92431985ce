#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

void FuzzPrivateHome()
{
    static QTemporaryDir *home = [] {
        auto *dir = new QTemporaryDir(); // lives as long as the process
        if (!dir->isValid())
            FuzzFail("no temporary folder");
        for (const char *sub : {"config", "data", "state", "cache"})
            QDir(dir->path()).mkpath(QString::fromLatin1(sub));
        const QByteArray root = QFile::encodeName(dir->path());
        setenv("HOME", root.constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
        return dir;
    }();
    (void)home;
}

QString FuzzInputFile(const QString &pName, const uint8_t *pData, size_t pSize)
{
    static QTemporaryDir *cDir = new QTemporaryDir(
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/zdk-fuzz-XXXXXX")); // lives as long as the process
    const QString path = cDir->filePath(pName);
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
