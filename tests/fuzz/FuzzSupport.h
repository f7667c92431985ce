#pragma once
// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput; libFuzzer
// drives it in a fuzzing build, FuzzReplay.cpp over files in every other build.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize);

// The input as bytes, without a copy.
inline QByteArray FuzzBytes(const uint8_t *pData, size_t pSize)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(pData), static_cast<qsizetype>(pSize));
}

// Points HOME and the XDG folders at a private temporary folder, once per
// process, so no target touches the user's settings or keys; the folder goes at exit.
void FuzzPrivateHome();

// Writes the input to pName in a private folder (in memory where there is one
// and no TMPDIR is set: a disk would make each input slow) and returns its path.
// The folder goes at exit.
QString FuzzInputFile(const QString &pName, const uint8_t *pData, size_t pSize);

// A target that finds a broken property stops the run here, so that libFuzzer
// keeps the input and the replay test fails.
[[noreturn]] void FuzzFail(const char *pWhat);
