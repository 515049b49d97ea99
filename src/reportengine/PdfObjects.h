#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

namespace reportengine {

// The object layer of a PDF file: numbered objects written one after another, the table of
// their offsets and the trailer. Object numbers can be taken before their object is written, so
// that pages can refer to fonts written at the end.
class PdfObjects {
public:
    // Opens (and empties) the file; false when it cannot be written.
    bool open(const QString& path);
    int reserve();
    void write(int object, const QByteArray& body);
    // A stream object, compressed; `dictionary` holds the entries other than its length and filter.
    void writeStream(int object, const QByteArray& dictionary, const QByteArray& data);
    // Writes the offsets and the trailer and closes the file; false when anything failed.
    bool finish(int catalog, int info);

    // A text string in the file's notation: UTF-16 with its byte-order mark, in hex.
    static QByteArray textString(const QString& text);

private:
    void append(const QByteArray& bytes);

    QFile m_file;
    qint64 m_written = 0;
    bool m_failed = false;
    std::vector<qint64> m_offsets{0};  // object 0 is the free list's head
};

}  // namespace reportengine
