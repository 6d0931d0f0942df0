// A network's logo as downloaded: any bytes, never a crash, decoded and drawn at a
// logo's sizes as the logo item draws it; bytes that are no picture draw nothing.
//
// Qt's image decoders are not built with coverage, so libFuzzer cannot see which of its
// mutations go deeper into them. Mutations of a PNG therefore keep it well formed where a
// byte mutation would stop at the first check: every chunk's checksum is made right
// again, and half of the mutations change the picture's rows (filter bytes and pixels)
// inside its compressed data rather than the compressed bytes themselves.
#include "FuzzSupport.h"

#include "widgets/CorvatLogoImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <array>
#include <cstdlib>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

quint32 crc32(const uint8_t *data, size_t size)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

quint32 be32(const uint8_t *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

QByteArray be32Bytes(quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const uint8_t *data, size_t size)
{
    return size >= 8 && std::memcmp(data, pngSignature, 8) == 0;
}

struct Chunk {
    size_t at; // of its length field
    quint32 length;
    QByteArray type;
};

// The whole chunks, in order, up to the first one that does not fit.
QList<Chunk> chunksOf(const uint8_t *data, size_t size)
{
    QList<Chunk> chunks;
    for (size_t at = 8; at + 12 <= size;) {
        const quint32 length = be32(data + at);
        if (length > size - at - 12)
            break;
        chunks.append({at, length, QByteArray(reinterpret_cast<const char *>(data + at + 4), 4)});
        at += 12 + length;
    }
    return chunks;
}

void fixChecksums(uint8_t *data, size_t size)
{
    for (const Chunk &chunk : chunksOf(data, size)) {
        const quint32 crc = crc32(data + chunk.at + 4, 4 + chunk.length);
        std::memcpy(data + chunk.at + 8 + chunk.length, be32Bytes(crc).constData(), 4);
    }
}

// The rows inside the image data mutated and compressed again into one IDAT chunk; 0 when
// the picture is not one to do this with.
size_t mutateRows(uint8_t *data, size_t size, size_t maxSize)
{
    const QList<Chunk> chunks = chunksOf(data, size);
    if (chunks.isEmpty() || chunks.first().type != "IHDR" || chunks.first().length < 13)
        return 0;
    const uint8_t *header = data + chunks.first().at + 8;
    static const int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    const quint32 width = be32(header), height = be32(header + 4);
    const int depth = header[8], type = header[9] < 7 ? header[9] : 1;
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || channelsOf[type] == 0)
        return 0;
    const qint64 rowBytes = (qint64(width) * channelsOf[type] * depth + 7) / 8;
    const qint64 expected = 2 * qint64(height) * (1 + rowBytes); // room for interlacing
    if (expected > 256 * 1024)
        return 0;
    QByteArray stream;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (chunks[i].type != "IDAT")
            continue;
        stream += QByteArray(reinterpret_cast<const char *>(data + chunks[i].at + 8), chunks[i].length);
        first = first < 0 ? i : first;
        last = i;
    }
    if (first < 0)
        return 0;
    QByteArray rows = qUncompress(be32Bytes(quint32(expected)) + stream);
    if (rows.isEmpty())
        return 0;
    const qsizetype used = rows.size();
    rows.resize(used * 2 + 16);
    rows.resize(
        qsizetype(LLVMFuzzerMutate(reinterpret_cast<uint8_t *>(rows.data()), size_t(used), size_t(rows.size()))));
    const QByteArray packed = qCompress(rows).mid(4);
    const QByteArray idat = be32Bytes(quint32(packed.size())) + "IDAT" + packed + be32Bytes(0);
    const size_t before = chunks[first].at;
    const size_t after = chunks[last].at + 12 + chunks[last].length;
    const QByteArray out = QByteArray(reinterpret_cast<const char *>(data), qsizetype(before)) + idat
        + QByteArray(reinterpret_cast<const char *>(data + after), qsizetype(size - after));
    if (size_t(out.size()) > maxSize)
        return 0;
    std::memcpy(data, out.constData(), size_t(out.size()));
    return size_t(out.size());
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    if (!isPng(data, size))
        return LLVMFuzzerMutate(data, size, maxSize);
    size_t mutated = (seed & 1) ? mutateRows(data, size, maxSize) : 0;
    if (mutated == 0)
        mutated = LLVMFuzzerMutate(data, size, maxSize);
    if (isPng(data, mutated))
        fixChecksums(data, mutated);
    return mutated;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CorvatLogoImage logo;
    logo.setBytes(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (!(logo.aspect() > 0))
        std::abort();
    for (const QSize area : {QSize(48, 48), QSize(160, 40)}) {
        logo.setSize(area);
        QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            logo.paint(&painter);
        }
        if (!logo.decoded() && canvas != [&] {
                QImage empty(area, QImage::Format_ARGB32_Premultiplied);
                empty.fill(Qt::transparent);
                return empty;
            }())
            std::abort();
    }
    return 0;
}
