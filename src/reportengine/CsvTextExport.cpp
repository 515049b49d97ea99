#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "reportengine/Exporters.h"
#include "reportengine/ReportError.h"

namespace reportengine {

namespace {

// Character cell of the plain-text export, in screen units: about one average letter of a
// 10-point font across, and close enough base lines count as one line.
constexpr double kCellWidth = 7.0;
constexpr double kSameLine = 4.0;

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush())
        throw ReportError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString()));
}

struct Placed {
    double x;
    double y;
    QString text;
};

QStringList pageLines(const PreparedPage& page) {
    std::vector<Placed> items;
    for (const auto& p : page.primitives)
        for (const auto& line : p.lines)
            if (!line.text.trimmed().isEmpty()) items.push_back({line.origin.x(), line.origin.y(), line.text});
    std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.y < b.y; });
    // Gather texts that share a base line, then lay each line out left to right.
    std::vector<std::vector<Placed>> rows;
    for (const auto& item : items) {
        if (rows.empty() || item.y - rows.back().front().y > kSameLine) rows.emplace_back();
        rows.back().push_back(item);
    }
    QStringList lines;
    for (auto& row : rows) {
        std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
        QString line;
        for (const auto& item : row) {
            const int column = int(std::lround(item.x / kCellWidth));
            if (line.size() < column)
                line = line.leftJustified(column);
            else if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += item.text;
        }
        lines << line;
    }
    // Columns that are blank on every line of the page go.
    qsizetype indent = -1;
    for (const auto& line : lines) {
        const qsizetype lead = line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^ +"))).size();
        indent = indent < 0 ? lead : std::min(indent, lead);
    }
    if (indent > 0)
        for (auto& line : lines) line = line.mid(indent);
    return lines;
}

}  // namespace

QString csvField(const QString& value) {
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One line per data row. A row cut at the end of a page is one line: the cells of its later
// pieces join it, and the lower part of a cut text (the same text again) is left out.
QString csvText(const PreparedReport& report) {
    QString out;
    std::vector<const Primitive*> cells;
    bool open = false;
    auto flush = [&] {
        if (!open) return;
        open = false;
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Primitive* a, const Primitive* b) { return a->rect.left() < b->rect.left(); });
        QStringList fields;
        for (const Primitive* p : cells) fields << csvField(p->text);
        out += fields.join(QLatin1Char(';')) + QLatin1String("\r\n");
        cells.clear();
    };
    for (const auto& page : report.pages) {
        for (const auto& band : page.bands) {
            if (!band.dataRow) continue;
            if (!band.continued) {
                flush();
                open = true;
            }
            if (!open) continue;
            for (int i = band.firstPrimitive; i < band.firstPrimitive + band.primitiveCount; ++i) {
                const Primitive& p = page.primitives[size_t(i)];
                if (p.kind == Primitive::Kind::Text && !p.continued) cells.push_back(&p);
            }
        }
    }
    flush();
    return out;
}

QString plainText(const PreparedReport& report) {
    QStringList pages;
    for (const auto& page : report.pages) pages << pageLines(page).join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    return pages.join(QLatin1Char('\f'));
}

void exportCsv(const PreparedReport& report, const QString& path) { writeFile(path, csvText(report).toUtf8()); }

void exportText(const PreparedReport& report, const QString& path) { writeFile(path, plainText(report).toUtf8()); }

}  // namespace reportengine
