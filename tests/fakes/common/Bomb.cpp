/*
 * Builds the gzip stream by feeding one block of zeros to zlib again and again and gathering the
 * output through a small buffer. Only the compressed result grows in memory.
 */
#include "Bomb.h"

#include <stdexcept>
#include <vector>
#include <zlib.h>

QByteArray GzipBomb(qint64 pInflated)
{
    z_stream lStream{};
    // 15 window bits + 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&lStream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    const std::vector<unsigned char> lZeros(1 << 20, 0);
    std::vector<unsigned char> lOut(1 << 16);
    QByteArray lResult;
    qint64 lLeft = pInflated;
    int lFlush = Z_NO_FLUSH;
    do {
        const qint64 lChunk = std::min<qint64>(lLeft, qint64(lZeros.size()));
        lStream.next_in = const_cast<unsigned char *>(lZeros.data());
        lStream.avail_in = static_cast<uInt>(lChunk);
        lLeft -= lChunk;
        // Z_FINISH goes with the last chunk, so 2.5 MiB is fed as 1, 1 and 0.5 MiB. A length of
        // zero finishes at once and still gives a complete, empty gzip stream.
        lFlush = lLeft == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            lStream.next_out = lOut.data();
            lStream.avail_out = static_cast<uInt>(lOut.size());
            deflate(&lStream, lFlush);
            // A completely filled buffer may mean that more output is waiting, so deflate runs
            // again before new input is given.
            lResult.append(reinterpret_cast<const char *>(lOut.data()),
                           static_cast<qsizetype>(lOut.size() - lStream.avail_out));
        } while (lStream.avail_out == 0);
    } while (lFlush != Z_FINISH);
    deflateEnd(&lStream);
    return lResult;
}
