// The about box's update description as a download folder may serve it: any
// bytes, decoded by byte-order mark or guess, read as INI text; the setup name
// it gives is cut down to a file name before anything is saved under it.
#include "FuzzSupport.h"
#include "app/uAbout102.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    const tyUpdateCheck check = ReadUpdateDescription(FuzzBytes(pData, pSize), tyAppVersion{1, 2, 3, 4});
    if (check.News.contains(QStringLiteral("\\n"), Qt::CaseInsensitive))
        FuzzFail("a \\n of the description was left in the history");
    const QString name = DownloadFileName(check.ExeSetup);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        FuzzFail("a download name leaves the downloads folder or hides itself");
    return 0;
}
