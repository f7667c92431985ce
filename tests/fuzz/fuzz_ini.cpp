// Settings files as the programs read them: any text, every section and key
// read as text, number and flag, then one write read back.
#include "FuzzSupport.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    const QString path = FuzzInputFile(QStringLiteral("fuzz.ini"), pData, pSize);
    IniFile ini(path);
    const QStringList sections = ini.readSections();
    for (const QString &section : sections) {
        for (const QString &key : ini.readSection(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, -1);
            ini.readBool(section, key, false);
            ini.readRaw(section, key);
            ini.valueExists(section, key);
        }
    }
    try {
        ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
    } catch (const EZdkError &) {
        return 0; // a file the writer refuses is left as it was
    }
    IniFile again(path);
    if (again.readString(QStringLiteral("Fuzz"), QStringLiteral("Key")) != QLatin1String("value"))
        FuzzFail("a written value did not read back");
    return 0;
}
