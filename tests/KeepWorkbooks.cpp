// Linked into every test: with ZDK_KEEP_WORKBOOKS set, each workbook the test
// writes is copied into that folder as "<test>--<n>-<name>", for
// test_exported_workbooks to open with other programs once every test has run.
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace {

// Larger files cost the other readers minutes and show no other form.
constexpr qint64 MaxKept = 256 * 1024;

QString gFolder;
QString gPrefix;
int gCount = 0;

void Keep(const QString &pFile)
{
    const QFileInfo info(pFile);
    if (info.size() > MaxKept)
        return;
    const QString copy =
        QStringLiteral("%1/%2%3-%4").arg(gFolder, gPrefix).arg(++gCount, 3, 10, QLatin1Char('0')).arg(info.fileName());
    QFile::remove(copy);
    QFile::copy(pFile, copy);
}

const bool gInstalled = [] {
    gFolder = qEnvironmentVariable("ZDK_KEEP_WORKBOOKS");
    if (gFolder.isEmpty())
        return false;
    gPrefix = QString::fromLocal8Bit(program_invocation_short_name) + QStringLiteral("--");
    QDir dir(gFolder);
    dir.mkpath(QStringLiteral("."));
    // What an earlier run of this test left.
    for (const QString &old : dir.entryList({gPrefix + QLatin1Char('*')}, QDir::Files))
        dir.remove(old);
    XlsxSetWrittenHook(&Keep);
    return true;
}();

} // namespace
