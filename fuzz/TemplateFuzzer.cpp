// The template loader: whatever loads is saved, loaded and saved again to the same text.
#include <QByteArray>
#include <cstdlib>

#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"

using namespace reportengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray saved;
    try {
        saved = ReportTemplate::fromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).toXml();
    } catch (const ReportError&) {
        return 0;
    }
    const QByteArray again = ReportTemplate::fromXml(saved).toXml();
    if (again != saved) std::abort();
    return 0;
}
