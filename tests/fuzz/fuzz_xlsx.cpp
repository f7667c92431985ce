// Workbooks as the import reads them: any bytes as an xlsx file, every sheet
// measured and streamed, then loaded into a workbook. Only EFileError and
// ERangeError may come out; the limits keep a hostile archive small.
#include "FuzzSupport.h"
#include "platform/Exceptions.h"
#include "platform/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    const QString path = FuzzInputFile(QStringLiteral("fuzz.xlsx"), pData, pSize);
    TXlsxLimits lLimits;
    lLimits.MaxEntryBytes = 4 << 20;
    lLimits.MaxTotalBytes = 16 << 20;
    lLimits.MaxCells = 100000;
    lLimits.MaxSharedStringBytes = 4 << 20;
    try {
        TXlsxReader r(path, lLimits);
        for (int i = 0; i < r.sheetCount(); ++i) {
            const auto lExt = r.extent(i);
            r.readRows(i, [&](int pRow, const QVector<TXlsxCell> &pCells) {
                for (const TXlsxCell &c : pCells)
                    if (pRow >= lExt.Rows || c.Col >= lExt.Cols || c.Col < 0 || pRow < 0)
                        FuzzFail("a cell outside the sheet's extent");
            });
        }
        TGridWorkbook lBook;
        r.loadWorkbook(lBook);
    } catch (const EFileError &) {
    } catch (const ERangeError &) {
    }
    return 0;
}
