/*
 * Writes a PDF file as it goes: open writes the header, reserve hands out object numbers, write
 * and writeStream record each object's byte offset as they emit it, and finish builds the
 * cross-reference table and trailer from those offsets. Every reserved number must be written
 * before finish. Write errors are remembered instead of reported per call, so only finish's result
 * says whether the file is whole.
 */
#include "reportengine/PdfObjects.h"

namespace reportengine {

bool PdfObjects::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return true;
}

int PdfObjects::reserve() {
    // -1 marks a number taken but not yet written; finish counts any left over as a failure.
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

void PdfObjects::append(const QByteArray& bytes) {
    if (m_failed) return;
    if (m_file.write(bytes) != bytes.size()) m_failed = true;
    m_written += bytes.size();
}

void PdfObjects::write(int object, const QByteArray& body) {
    // The offset is where "N 0 obj" begins, counted from the file's first byte through m_written.
    m_offsets[size_t(object)] = m_written;
    append(QByteArray::number(object) + " 0 obj\n");
    append(body);
    append("\nendobj\n");
}

void PdfObjects::writeStream(int object, const QByteArray& dictionary, const QByteArray& data) {
    // qCompress puts the length in front of a zlib stream, which is what FlateDecode reads.
    const QByteArray compressed = qCompress(data, 6).mid(4);
    m_offsets[size_t(object)] = m_written;
    append(QByteArray::number(object) + " 0 obj\n<< " + dictionary + " /Filter /FlateDecode /Length " +
           QByteArray::number(compressed.size()) + " >>\nstream\n");
    append(compressed);
    append("\nendstream\nendobj\n");
}

bool PdfObjects::finish(int catalog, int info) {
    const qint64 table = m_written;
    // Every entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, the type
    // letter and a two-byte end; object 0 heads the free list with generation 65535.
    QByteArray xref = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0) m_failed = true;
        xref += QByteArray::number(std::max<qint64>(m_offsets[i], 0)).rightJustified(10, '0') + " 00000 n \n";
    }
    append(xref);
    append("trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root " +
           QByteArray::number(catalog) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n");
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) m_failed = true;
    return !m_failed;
}

QByteArray PdfObjects::textString(const QString& text) {
    QByteArray out = "<FEFF";
    for (QChar c : text) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

}  // namespace reportengine
