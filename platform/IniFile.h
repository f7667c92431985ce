#pragma once
// INI files with the semantics of the Windows profile routines, on SimpleIni:
// sections and keys compared without case, values trimmed and one pair of
// surrounding quotes stripped on read, values written raw, every write on disk
// at once (or, inside a batch, all of them at its commit). UTF-8. Several
// objects on one file see each other's writes. A file holding a NUL byte is
// never written: what follows the byte would be lost.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class IniFile
{
public:
    explicit IniFile(const QString &pPath);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;
    // INI text held in memory, read only (nothing on disk; a write raises EFileError).
    static std::unique_ptr<IniFile> fromText(const QString &pText);

    QString readString(const QString &pSection, const QString &pKey, const QString &pDefault = {}) const;
    int readInteger(const QString &pSection, const QString &pKey, int pDefault) const;
    bool readBool(const QString &pSection, const QString &pKey, bool pDefault) const;

    // Each write raises EFileError when the file cannot be read or written, and
    // EConvertError for a line break in a name or value or '=' in a key.
    void writeString(const QString &pSection, const QString &pKey, const QString &pValue);
    void writeInteger(const QString &pSection, const QString &pKey, int pValue);
    void writeBool(const QString &pSection, const QString &pKey, bool pValue);

    // A section exists when it holds at least one key.
    bool sectionExists(const QString &pSection) const;
    bool valueExists(const QString &pSection, const QString &pKey) const;
    QStringList readSection(const QString &pSection) const;
    QStringList readSections() const;
    void eraseSection(const QString &pSection);
    void deleteKey(const QString &pSection, const QString &pKey);

    // Writes between beginBatch and commitBatch reach the disk together, in one
    // temporary file and one rename; a batch not committed (the object destroyed
    // after an exception) leaves the file as it was. beginBatch raises what a
    // write would for a file that cannot be read or holds a NUL byte.
    void beginBatch();
    void commitBatch();

    // The value exactly as stored (untrimmed quotes kept), null when absent.
    QString readRaw(const QString &pSection, const QString &pKey) const;

private:
    struct TData;
    void refresh() const;
    bool load() const;
    void loadForWrite();
    void save();

    QString FPath;
    std::unique_ptr<TData> FData;
};
