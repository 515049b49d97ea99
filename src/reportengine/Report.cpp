/*
 * Implements the engine's front object: it holds the loaded template, data sources keyed by
 * lower-cased name, registered functions and the last prepared pages. prepare builds a Paginator
 * over the whole Report, takes its pages, then adds warnings for missing data sources and
 * undrawable objects and sets the title from the template's name or the file's base name.
 */
#include "reportengine/Report.h"

#include <QFileInfo>

#include "reportengine/Paginator.h"
#include "reportengine/ReportError.h"

namespace reportengine {

Report::Report() = default;
Report::~Report() = default;

// Sources, functions, the user function handler, clock, locale and page limit survive a clear.
void Report::clear() {
    m_template = ReportTemplate();
    m_fileName.clear();
    m_prepared = {};
}

void Report::loadFromFile(const QString& path) {
    clear();
    // A missing file still sets the file name, so prepare can take the title from it while the
    // template stays empty.
    if (!QFileInfo::exists(path)) {
        m_fileName = path;
        return;
    }
    m_template = ReportTemplate::fromFile(path);
    m_fileName = path;
}

// No file name is set here, so the title can come only from the template's report name.
void Report::loadFromXml(const QByteArray& data) {
    clear();
    m_template = ReportTemplate::fromXml(data);
}

void Report::saveToFile(const QString& path) const { m_template.saveToFile(path); }

bool Report::hasVariable(const QString& name) const { return m_template.findVariable(name) != nullptr; }

QVariant Report::variableText(const QString& name) const {
    const ReportVariable* v = m_template.findVariable(name);
    return v ? QVariant(v->value) : QVariant();
}

void Report::setVariable(const QString& name, const QString& storedText) { m_template.setVariable(name, storedText); }

// Names are lower-cased, making lookups case-insensitive; a null source removes the name.
void Report::setDataSource(const QString& name, DataSource* source) {
    if (source)
        m_sources.insert(name.toLower(), source);
    else
        m_sources.remove(name.toLower());
}

DataSource* Report::dataSource(const QString& name) const { return m_sources.value(name.toLower(), nullptr); }

void Report::removeDataSource(const QString& name) { m_sources.remove(name.toLower()); }

void Report::registerFunction(const FunctionInfo& info) {
    // A name already registered, in any letter case, is replaced in place, keeping its position in
    // the list.
    for (auto& f : m_functions) {
        if (f.name.compare(info.name, Qt::CaseInsensitive) == 0) {
            f = info;
            return;
        }
    }
    m_functions.append(info);
}

bool Report::prepare(const ProgressHandler& progress) {
    // Old pages are dropped first, so a cancelled or throwing run leaves no prepared pages.
    m_prepared = {};
    Paginator paginator(*this, progress);
    if (!paginator.run()) return false;
    m_prepared = paginator.takeResult();
    for (const QString& source : paginator.missingSources())
        m_prepared.warnings << QStringLiteral(
                                   "The data source \"%1\" is not available: the bands that walk it "
                                   "printed nothing.")
                                   .arg(source);
    const QString undrawn = m_template.unsupportedMessage();
    if (!undrawn.isEmpty()) m_prepared.warnings << undrawn;
    const QString name = m_template.reportName();
    // The template's report name wins; otherwise the file name without its directory and last
    // suffix is used.
    m_prepared.title = !name.isEmpty() ? name : QFileInfo(m_fileName).completeBaseName();
    return true;
}

}  // namespace reportengine
