// The delimited-field readers: the first byte chooses the separator, the rest is one line.
#include <QString>

#include "util/CsvFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QChar separator{char16_t(data[0])};
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int count = CountCSVFields(line, separator);
    if (count < 0 || count > line.size() + 1) __builtin_trap();
    for (int i = -1; i <= count + 1 && i < 64; ++i) ExtractCSVField(line, separator, i);
    return 0;
}
