/*
 * Compiles the expressions and text templates that objects and bands carry, recording what each
 * compile was made from so that ensureCompiled repeats the work only after that source changes. A
 * compile error is kept as text on the object (checkError) or band (expressionError) for the run
 * to report, while ExpressionTooDeep is rethrown with the object or band name in front. Variables
 * and styles are found by case-insensitive name, and applyStyles gives each object and table cell
 * the look of the style it names.
 */
#include "reportengine/ReportTemplate.h"

#include "reportengine/BarCode.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateXml.h"

namespace reportengine {

// The stored element name wins; an object made in code has an empty node name and takes the first
// class name of its kind.
QString ReportObject::className() const { return node.name.isEmpty() ? templatexml::classNameOf(kind) : node.name; }

QString Band::className() const { return node.name.isEmpty() ? templatexml::classNameOf(kind) : node.name; }

// The key is recorded before compiling, so an object whose compile stored an error or threw is not
// compiled again by ensureCompiled until one of its inputs changes; every earlier result is
// cleared first, so a change of kind leaves nothing stale.
void ReportObject::compile() {
    compiledFrom = sourceKey();
    compiledText.reset();
    compiledCheck.reset();
    checkError.clear();
    if (kind == ObjectKind::Memo || kind == ObjectKind::SysMemo) {
        // With expressions turned off the whole text is taken literally; of its compile problems
        // only nesting that is too deep is thrown here.
        compiledText = std::make_shared<TextTemplate>(allowExpressions ? TextTemplate(effectiveText())
                                                                       : TextTemplate::literal(effectiveText()));
        if (compiledText->tooDeep())
            throw ExpressionTooDeep(QStringLiteral("%1: %2").arg(name, compiledText->compileError()));
    } else if (kind == ObjectKind::Table) {
        for (auto& cell : cells) cell.compile();
    } else if (kind == ObjectKind::BarCode) {
        // The code comes from checkExpression when that has non-blank text, else from the text
        // compiled as a template; a bad expression leaves its message in checkError, prefixed by
        // the expression itself.
        try {
            if (!checkExpression.trimmed().isEmpty())
                compiledCheck = Expression::compile(checkExpression);
            else
                compiledText = std::make_shared<TextTemplate>(text);
        } catch (const ExpressionTooDeep& e) {
            throw ExpressionTooDeep(QStringLiteral("%1: %2").arg(name, e.message()));
        } catch (const ReportError& e) {
            checkError = QStringLiteral("%1: %2").arg(checkExpression, e.message());
        }
        if (compiledText && compiledText->tooDeep())
            throw ExpressionTooDeep(QStringLiteral("%1: %2").arg(name, compiledText->compileError()));
    } else if (kind == ObjectKind::CheckBox) {
        QString source = checkExpression;
        // With no expression, a bound field becomes one: data set Orders and field Paid give
        // <Orders."Paid">. With neither, compiledCheck stays null.
        if (source.isEmpty() && !dataField.isEmpty())
            source = QStringLiteral("<%1.\"%2\">").arg(dataSetName, dataField);
        if (source.isEmpty()) return;
        try {
            compiledCheck = Expression::compile(source);
        } catch (const ExpressionTooDeep& e) {
            throw ExpressionTooDeep(QStringLiteral("%1: %2").arg(name, e.message()));
        } catch (const ReportError& e) {
            checkError = QStringLiteral("%1: %2").arg(source, e.message());
        }
    }
}

void ReportObject::ensureCompiled() {
    if (compiledFrom != sourceKey()) compile();
}

// The inputs of each kind are joined with the 0x1F character, so expression "ab" with empty text
// differs from "a" with text "b". A table's key is its cell count alone, and a text's key ends
// with a suffix that changes with allowExpressions.
QString ReportObject::sourceKey() const {
    if (kind == ObjectKind::CheckBox) return checkExpression + QChar(0x1F) + dataSetName + QChar(0x1F) + dataField;
    if (kind == ObjectKind::BarCode) return checkExpression + QChar(0x1F) + text;
    if (kind == ObjectKind::Table) return QString::number(cells.size());
    return effectiveText() + (allowExpressions ? QStringLiteral("\x1F1") : QStringLiteral("\x1F0"));
}

ObjectLook ReportObject::look() const {
    if (styleLook) return *styleLook;
    return {font, fontColor, fill, frame};
}

// An empty text bound to a field reads that field, e.g. [Orders."Paid"]; without both a data set
// and a field the text stays as it is.
QString ReportObject::effectiveText() const {
    if (text.isEmpty() && !dataField.isEmpty() && !dataSetName.isEmpty())
        return QStringLiteral("[%1.\"%2\"]").arg(dataSetName, dataField);
    return text;
}

void Band::ensureCompiled() {
    // With nothing compiled, any non-blank source counts as stale, so a source that failed to
    // compile, or a filter on a band kind that never compiles one, is tried again on every call.
    auto stale = [](const std::shared_ptr<Expression>& e, const QString& source) {
        return e ? e->source() != source : !source.trimmed().isEmpty();
    };
    if (stale(compiledFilter, filter) || stale(compiledCondition, condition)) compile();
    for (auto& o : objects) o.ensureCompiled();
}

void Band::compile() {
    compiledFilter.reset();
    compiledCondition.reset();
    expressionError.clear();
    auto compileOne = [this](const QString& source, std::shared_ptr<Expression>& target) {
        if (source.trimmed().isEmpty()) return;
        try {
            target = Expression::compile(source);
        } catch (const ExpressionTooDeep& e) {
            throw ExpressionTooDeep(QStringLiteral("%1: %2").arg(name, e.message()));
        } catch (const ReportError& e) {
            expressionError = QStringLiteral("%1: %2").arg(source, e.message());
        }
    };
    if (isData()) compileOne(filter, compiledFilter);
    if (kind == BandKind::GroupHeader) compileOne(condition, compiledCondition);
}

const ReportVariable* ReportTemplate::findVariable(const QString& name) const {
    for (const auto& v : variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

// Updates the first case-insensitive match and keeps its stored spelling; otherwise appends a
// variable with an empty node, which toXml saves as an "item" element. The value is stored as
// given.
void ReportTemplate::setVariable(const QString& name, const QString& value) {
    for (auto& v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = value;
            return;
        }
    }
    variables.push_back({name, value, XmlNode{}});
}

namespace {

bool drawableBarCode(const ReportObject& o) { return barcode::drawsKind(o.barType); }

// Every kind except Unsupported is drawable, but bar codes only when barcode::drawsKind accepts
// their barType.
bool drawable(const ReportObject& o) {
    if (o.kind == ObjectKind::BarCode) return drawableBarCode(o);
    return o.kind != ObjectKind::Unsupported;
}

QString describeItem(const QString& name, const QString& className, const QString& detail = {}) {
    return detail.isEmpty() ? QStringLiteral("%1 (%2)").arg(name, className)
                            : QStringLiteral("%1 (%2, %3)").arg(name, className, detail);
}

}  // namespace

const ReportStyle* ReportTemplate::findStyle(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& s : styles)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

void ReportTemplate::applyStyles() {
    auto apply = [this](ReportObject& o) {
        const ReportStyle* style = findStyle(o.styleName);
        // A missing or removed style resets styleLook to null, so the object falls back on its own
        // values; table cells are looked up one level deep.
        o.styleLook = style ? std::make_shared<const ObjectLook>(templatexml::styledLook(o, style->node)) : nullptr;
        for (auto& cell : o.cells) {
            const ReportStyle* cellStyle = findStyle(cell.styleName);
            cell.styleLook = cellStyle
                                 ? std::make_shared<const ObjectLook>(templatexml::styledLook(cell, cellStyle->node))
                                 : nullptr;
        }
    };
    for (auto& p : pages) {
        for (auto& o : p.objects) apply(o);
        for (auto& b : p.bands)
            for (auto& o : b.objects) apply(o);
    }
}

QStringList ReportTemplate::unsupportedItems() const {
    QStringList items;
    auto check = [&items](const ReportObject& o) {
        if (!drawable(o))
            items << describeItem(o.name, o.className(), o.kind == ObjectKind::BarCode ? o.barType : QString());
    };
    for (const auto& p : pages) {
        for (const auto& o : p.objects) check(o);
        for (const auto& b : p.bands) {
            // An unsupported band is listed itself; its objects stay inside its node, so the loop
            // below finds none for it.
            if (b.kind == BandKind::Unsupported) items << describeItem(b.name, b.className());
            for (const auto& o : b.objects) check(o);
        }
    }
    return items;
}

QString ReportTemplate::unsupportedMessage() const {
    const QStringList items = unsupportedItems();
    if (items.isEmpty()) return {};
    return QStringLiteral(
               "This template holds objects that this program cannot draw. They are left out of the "
               "printed report and kept unchanged when the template is saved:\n%1")
        .arg(items.join(QLatin1Char('\n')));
}

// For example, It's becomes 'It''s'.
QString quotedVariableValue(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

}  // namespace reportengine
