/*
 * Keeps one INI file parsed in memory and its copy on disk in step. Reads call refresh(), which
 * reloads when the file's existence, size or time differs from what load() or save() last
 * recorded. A write goes through loadForWrite(), which takes in the current file first, then
 * changes the parsed data and ends in save(), which replaces the file by a rename. A batch
 * suspends both the reloading and the saving between beginBatch() and commitBatch(), so memory is
 * then the only place that holds the changes.
 */
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
// UTF-8 passes through as bytes; Qt does the decoding.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <cstdio>
#include <list>
#include <sys/stat.h>

struct IniFile::TData
{
    CSimpleIniA Ini{true /* UTF-8 */, false /* one value per key: the last wins */, false};
    // What the file looked like when last read, to notice writes of other objects.
    bool Existed = false;
    // Stays -1 while there is no file, a size no real file has.
    qint64 Size = -1;
    QDateTime Modified;
    // Offset of the first NUL byte in the file as read, -1 without one.
    qsizetype NulAt = -1;
    // Inside a batch the data in memory is ahead of the file: it is not reloaded.
    bool Batch = false;
    // Set by save() inside a batch and used by commitBatch(), so a batch that changed nothing
    // writes nothing.
    bool Pending = false;
};

namespace {

// The pointer from constData() is valid only while the returned array lives, so callers use it
// within the same expression.
QByteArray u8(const QString &pText)
{
    return pText.toUtf8();
}

// Strips one pair only, and only when both ends carry the same quote: "'a'" in double quotes
// becomes 'a', and a lone quote stays. Blanks inside the quotes survive, because trimming comes
// first.
QString unquote(QString pValue)
{
    pValue = pValue.trimmed();
    if (pValue.size() >= 2) {
        const QChar first = pValue.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && pValue.back() == first)
            pValue = pValue.mid(1, pValue.size() - 2);
    }
    return pValue;
}

// Takes an optional sign, then "$" or "0x" for hexadecimal, or decimal digits: "-$10" gives -16.
// Empty text, trailing letters as in "12abc" and numbers beyond int return false and leave pValue
// untouched.
bool parseInteger(const QString &pText, int &pValue)
{
    bool ok = false;
    QString t = pText;
    int sign = 1;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.startsWith(QLatin1Char('-')) ? -1 : 1;
        t.remove(0, 1);
    }
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t.front().isDigit())
        v = t.toLongLong(&ok, 10);
    // The sign is applied in 64 bits before the range check, so "-2147483648" passes although its
    // digits alone exceed INT_MAX.
    v *= sign;
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    pValue = int(v);
    return true;
}

} // namespace

// The result of load() is not looked at here: a file that cannot be opened reads as empty, and the
// first write raises the error.
IniFile::IniFile(const QString &pPath) : FPath(pPath), FData(std::make_unique<TData>())
{
    FData->Ini.SetSpaces(false); // key=value, as the other programs write it
    load();
}

IniFile::~IniFile() = default;

std::unique_ptr<IniFile> IniFile::fromText(const QString &pText)
{
    // Without a path refresh() finds no file, just as load() did, so it leaves the text loaded
    // below in place.
    std::unique_ptr<IniFile> ini(new IniFile(QString()));
    const QByteArray bytes = pText.toUtf8();
    ini->FData->Ini.LoadData(bytes.constData(), size_t(bytes.size()));
    return ini;
}

QString IniFile::fileName() const
{
    return FPath;
}

// A missing file counts as success with no entries; false means that the file is there but could
// not be opened, read or parsed. It is const because only the data behind FData changes.
bool IniFile::load() const
{
    FData->Ini.Reset();
    FData->NulAt = -1;
    // Size and time are taken before the content: if another program writes in between, the stamp
    // is already out of date and the next refresh() reads again.
    QFileInfo fi(FPath);
    FData->Existed = fi.exists();
    FData->Size = fi.exists() ? fi.size() : -1;
    FData->Modified = fi.exists() ? fi.fileTime(QFileDevice::FileModificationTime) : QDateTime();
    if (!FData->Existed)
        return true;
    QFile f(FPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    FData->NulAt = bytes.indexOf('\0');
    // SimpleIni reports failures as negative codes; zero and above are successes.
    return FData->Ini.LoadData(bytes.constData(), size_t(bytes.size())) >= 0;
}

void IniFile::loadForWrite()
{
    // beginBatch() has already loaded and checked the file, and a reload now would drop the
    // changes not yet saved.
    if (FData->Batch)
        return;
    // Writing over a file that could not be read would lose everything else in it.
    if (!load())
        throw EFileError(QStringLiteral("Cannot read the settings file %1").arg(FPath));
    // The reader stops at a NUL byte, so a rewrite would drop everything after it.
    if (FData->NulAt >= 0)
        throw EFileError(QStringLiteral("The settings file %1 holds a NUL byte (offset %2): it is not written, so "
                                        "that nothing after that byte is lost. Remove the byte with a text editor.")
                             .arg(FPath)
                             .arg(FData->NulAt));
}

void IniFile::beginBatch()
{
    // Batches do not nest: a second begin keeps the changes already pending.
    if (FData->Batch)
        return;
    // Must run before Batch is set, since loadForWrite() does nothing inside a batch. If it
    // raises, no batch has begun.
    loadForWrite();
    FData->Batch = true;
    FData->Pending = false;
}

void IniFile::commitBatch()
{
    if (!FData->Batch)
        return;
    // Cleared first, because save() inside a batch would only set Pending again and write nothing.
    FData->Batch = false;
    if (FData->Pending)
        save();
    FData->Pending = false;
}

void IniFile::refresh() const
{
    if (FData->Batch)
        return;
    QFileInfo fi(FPath);
    const bool exists = fi.exists();
    // Any one difference is enough: a rewrite of equal length is noticed by its time, a deletion
    // by the existence flag.
    if (exists != FData->Existed ||
        (exists && (fi.size() != FData->Size || fi.fileTime(QFileDevice::FileModificationTime) != FData->Modified)))
        load();
}

void IniFile::save()
{
    if (FData->Batch) {
        FData->Pending = true;
        return;
    }
    // The whole file is built in memory first, so a failure here has not touched the disk.
    std::string out;
    if (FData->Ini.Save(out) < 0)
        throw EFileError(QStringLiteral("Cannot write the settings file %1").arg(FPath));

    // Write beside the file and rename over it: a crash midway leaves the old file whole.
    const QFileInfo fi(FPath);
    if (KnownFolders::isInSettingsFolder(FPath))
        KnownFolders::settingsFolder(); // made private when this write is the first
    QDir().mkpath(fi.absolutePath());
    QFileDevice::Permissions perms;
    if (fi.exists()) {
        // The rename puts a new file in place of the old one, so the old permissions have to be
        // carried over.
        perms = QFile::permissions(FPath);
    } else if (KnownFolders::isInSettingsFolder(FPath)) {
        perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    } else {
        // The mask can only be read by setting it, hence the second call that puts it back. With a
        // mask of 022 the mode is 0666 less 022, that is 0644: owner read and write, the others
        // read.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const mode_t mode = 0666 & ~mask;
        if (mode & S_IRUSR)
            perms |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (mode & S_IWUSR)
            perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        if (mode & S_IRGRP)
            perms |= QFileDevice::ReadGroup;
        if (mode & S_IWGRP)
            perms |= QFileDevice::WriteGroup;
        if (mode & S_IROTH)
            perms |= QFileDevice::ReadOther;
        if (mode & S_IWOTH)
            perms |= QFileDevice::WriteOther;
    }

    // The temporary file sits in the target's own folder because rename() cannot cross file
    // systems.
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(true);
    // flush() hands Qt's buffer to the system; without it fsync() below would miss the bytes still
    // held in the process.
    if (!tmp.open() || tmp.write(out.data(), qint64(out.size())) != qint64(out.size()) || !tmp.flush())
        throw EFileError(QStringLiteral("Cannot write the settings file %1").arg(FPath));
    ::fsync(tmp.handle());
    // QTemporaryFile creates its file for the owner alone. The final permissions are set before
    // the rename, so the target never shows up with others.
    tmp.setPermissions(perms);
    // QFile::rename() refuses an existing target, while std::rename() replaces it in one step.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                    QFile::encodeName(fi.absoluteFilePath()).constData()) != 0)
        throw EFileError(QStringLiteral("Cannot write the settings file %1").arg(FPath));
    // The temporary name is gone after the rename, so there is nothing left to remove. Until here
    // every exception deletes the temporary file.
    tmp.setAutoRemove(false);
    tmp.close();

    // A new QFileInfo, since fi may hold cached values of the old file. Recording the stamp keeps
    // the next refresh() from taking this write for someone else's.
    const QFileInfo after(FPath);
    FData->Existed = true;
    FData->Size = after.size();
    FData->Modified = after.fileTime(QFileDevice::FileModificationTime);
}

QString IniFile::readRaw(const QString &pSection, const QString &pKey) const
{
    refresh();
    const char *v = FData->Ini.GetValue(u8(pSection).constData(), u8(pKey).constData(), nullptr);
    return v ? QString::fromUtf8(v) : QString();
}

QString IniFile::readString(const QString &pSection, const QString &pKey, const QString &pDefault) const
{
    const QString raw = readRaw(pSection, pKey);
    // Tests for null, not for empty: "key=" yields an empty text, and only an absent key yields
    // the default.
    if (raw.isNull())
        return pDefault;
    return unquote(raw);
}

int IniFile::readInteger(const QString &pSection, const QString &pKey, int pDefault) const
{
    int v = 0;
    // An absent key reads as empty text, which does not parse, so it gives the default just as
    // "abc" does.
    return parseInteger(readString(pSection, pKey), v) ? v : pDefault;
}

bool IniFile::readBool(const QString &pSection, const QString &pKey, bool pDefault) const
{
    // Any number but 0 is true. Words such as "true" are not numbers and give the default.
    return readInteger(pSection, pKey, pDefault ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &pSection, const QString &pKey, const QString &pValue)
{
    // A line break would cut the entry in two on the next read.
    const auto breaks = [](const QString &t) { return t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')); };
    // A key "a=b" with the value "c" would read back as key "a" with the value "b=c". The check
    // comes before loadForWrite(), so a refused write changes nothing.
    if (breaks(pSection) || breaks(pKey) || breaks(pValue) || pKey.contains(QLatin1Char('=')))
        throw EConvertError(QStringLiteral("Cannot write [%1] %2 to %3: line break or '=' in the name or value")
                                .arg(pSection, pKey, FPath));
    // Read what is on disk now, so a write of another object is not undone.
    loadForWrite();
    FData->Ini.SetValue(u8(pSection).constData(), u8(pKey).constData(), u8(pValue).constData());
    save();
}

void IniFile::writeInteger(const QString &pSection, const QString &pKey, int pValue)
{
    writeString(pSection, pKey, QString::number(pValue));
}

void IniFile::writeBool(const QString &pSection, const QString &pKey, bool pValue)
{
    writeString(pSection, pKey, pValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &pSection) const
{
    return !readSection(pSection).isEmpty();
}

bool IniFile::valueExists(const QString &pSection, const QString &pKey) const
{
    return !readRaw(pSection, pKey).isNull();
}

QStringList IniFile::readSection(const QString &pSection) const
{
    refresh();
    CSimpleIniA::TNamesDepend keys;
    FData->Ini.GetAllKeys(u8(pSection).constData(), keys);
    // SimpleIni hands the keys out in its own order; sorting by load order restores that of the
    // file. An unknown section gives an empty list.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto &k : keys)
        result << QString::fromUtf8(k.pItem);
    return result;
}

QStringList IniFile::readSections() const
{
    refresh();
    CSimpleIniA::TNamesDepend sections;
    FData->Ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto &s : sections) {
        // Keys above the first section header belong to no section.
        if (*s.pItem)
            result << QString::fromUtf8(s.pItem);
    }
    return result;
}

void IniFile::eraseSection(const QString &pSection)
{
    loadForWrite();
    // A null key deletes the whole section. Nothing is written when there was no such section.
    if (FData->Ini.Delete(u8(pSection).constData(), nullptr))
        save();
}

void IniFile::deleteKey(const QString &pSection, const QString &pKey)
{
    loadForWrite();
    if (FData->Ini.Delete(u8(pSection).constData(), u8(pKey).constData()))
        save();
}
