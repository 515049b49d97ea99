// The settings-file reader: any bytes read, written back and read again give the same sections,
// keys and values in the same encoding, and a second rewrite changes nothing.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "settings/IniFile.h"
#include "util/Errors.h"

namespace {
QStringList contentsOf(const IniFile& ini) {
    QStringList out;
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section)) {
            out << section + '/' + key + '=' + ini.readString(section, key, {});
            ini.readInteger(section, key, 0);
            ini.readFloat(section, key, 0);
            try {
                ini.readTime(section, key, {});
            } catch (const ConversionError&) {
            }
        }
    }
    return out;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the system offers it: every input is written and read back twice.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/presenzo-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/presenzo-fuzz-XXXXXX"));
    const QString path = folder.filePath("Presenzo.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const IniFile first(path);
    const QStringList before = contentsOf(first);
    first.updateFile();
    const IniFile second(path);
    check(contentsOf(second) == before);
    check(second.encoding() == first.encoding());
    const QByteArray once = bytesOf(path);
    second.updateFile();
    check(bytesOf(path) == once);

    // A value written through the program's own path reads back as written, or is refused.
    IniFile third(path);
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 64)));
    try {
        third.writeString("Fuzz", "Value", value);
        third.updateFile();
        check(IniFile(path).readString("Fuzz", "Value", {}) == value);
    } catch (const AppError&) {
    }
    return 0;
}
