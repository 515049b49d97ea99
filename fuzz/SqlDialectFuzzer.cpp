// The SQL dialect translation, and the Format() pattern of the SQL function: the first eight
// bytes are a day count, the rest the pattern (or the statement).
#include <QString>
#include <cstring>

#include "data/SqlDialect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TranslateToSqlite(text);
    if (size >= sizeof(double)) {
        double days = 0;
        std::memcpy(&days, data, sizeof days);
        FormatDayCount(days, QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof days),
                                               qsizetype(std::min<size_t>(size - sizeof days, 256))));
    }
    return 0;
}
