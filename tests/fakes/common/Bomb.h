#pragma once
// A compressed answer that inflates far beyond its size on the wire.
#include <QByteArray>

// pInflated zero bytes as a gzip stream ("Content-Encoding: gzip"); about a
// thousandth of pInflated long. Made in chunks, so the zeros never sit in memory.
QByteArray GzipBomb(qint64 pInflated);
