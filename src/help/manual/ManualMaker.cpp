// presenzo-manual HELP_PROJECT OUTPUT_PDF
// Prints the pages named in the help project's table of contents, in that order, each starting on
// a new page after a title page, into one PDF file.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QXmlStreamReader>
#include <cstdio>

namespace {
// Returns an empty string when the file cannot be opened, so a missing page or style sheet prints
// as nothing instead of stopping the run.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pages of the table of contents, each once, in reading order.
QStringList contentsPages(const QString& projectFile, QString* title) {
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QStringList pages;
    // Sections count only between the start and end of a toc element; section elements anywhere
    // else in the project file are skipped.
    bool inToc = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("toc")) inToc = true;
        if (xml.isEndElement() && xml.name() == QLatin1String("toc")) inToc = false;
        if (!inToc || !xml.isStartElement() || xml.name() != QLatin1String("section")) continue;
        // The part after '#' is dropped and each page is kept once, at its first appearance: refs
        // "intro.html", "intro.html#setup" and "tools.html" give the pages intro.html and
        // tools.html.
        const QString ref = xml.attributes().value(QLatin1String("ref")).toString().section('#', 0, 0);
        // The title is taken from the first section in the contents whose title attribute is not
        // empty; title must point to a string that starts out empty.
        if (title->isEmpty()) *title = xml.attributes().value(QLatin1String("title")).toString();
        if (!ref.isEmpty() && !pages.contains(ref)) pages << ref;
    }
    // A parse error throws away every page read so far, and main then reports that the contents
    // hold no pages.
    return xml.hasError() ? QStringList() : pages;
}

// The greedy capture runs from the first body tag to the last closing one, across lines and in any
// letter case; a page with no body tag is used whole.
QString bodyOf(const QString& html) {
    static const QRegularExpression body(
        QStringLiteral("<body[^>]*>(.*)</body>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

// Links between pages mean nothing on paper: their text stays, the link goes, and so does the way
// back to the first page.
QString withoutPageLinks(QString html) {
    // The non-greedy match removes each paragraph of class "see" on its own; the class must be
    // written exactly as class="see", in double quotes.
    static const QRegularExpression back(QStringLiteral("<p class=\"see\">.*?</p>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    html.remove(back);
    // Only hrefs with no ':' or '#' before ".html" match, so addresses with a scheme and links to
    // a place in the same page stay; "setup.html#keys" matches. The link's inner text replaces the
    // whole anchor.
    static const QRegularExpression link(
        QStringLiteral("<a\\s+href=\"[^\"#:]*\\.html[^\"]*\"[^>]*>(.*?)</a>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    return html.replace(link, QStringLiteral("\\1"));
}

QString manualHtml(const QString& folder, const QStringList& pages, const QString& title) {
    // Builds the title page; the escaped title makes a '&' or '<' in it print as itself.
    QString html = QStringLiteral(
                       "<html><body><p style=\"margin-top: 220px\"></p>"
                       "<p style=\"font-size: 36pt; font-weight: bold; color: #1d5a9e\">%1</p>"
                       "<p style=\"font-size: 20pt; color: #1d5a9e\">User Manual</p>"
                       "<p style=\"font-size: 14pt\">Version 4.0</p>"
                       "<p style=\"margin-top: 60px; font-size: 12pt\">Quorvane</p>")
                       .arg(title.toHtmlEscaped());
    // Each page's body goes in its own div with a page break before it, so every page starts on a
    // new sheet after the title page; page paths are relative to the help project's folder.
    for (const QString& page : pages)
        html += QStringLiteral("<div style=\"page-break-before: always\">") +
                withoutPageLinks(bodyOf(readText(folder + '/' + page))) + QStringLiteral("</div>");
    return html + QStringLiteral("</body></html>");
}
}  // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform so the tool runs without a display, unless the caller has
    // already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The argument list includes the program name, so 3 means two arguments; exit code 2 is for
    // bad usage and 1 for every other failure.
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: presenzo-manual HELP_PROJECT OUTPUT_PDF\n");
        return 2;
    }
    const QString folder = QFileInfo(arguments[1]).absolutePath();
    QString title;
    const QStringList pages = contentsPages(arguments[1], &title);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "presenzo-manual: no pages in the contents of %s\n", qPrintable(arguments[1]));
        return 1;
    }

    QTextDocument document;
    // The trailing slash makes relative image paths inside the pages resolve against the project's
    // folder.
    document.setBaseUrl(QUrl::fromLocalFile(folder + '/'));
    // manual.css is optional: when it is missing, the default style sheet is empty.
    document.setDefaultStyleSheet(readText(folder + QStringLiteral("/manual.css")));
    document.setHtml(manualHtml(folder, pages, title));

    QPdfWriter writer(arguments[2]);
    writer.setTitle(title + QStringLiteral(" User Manual"));
    writer.setCreator(QStringLiteral("Presenzo"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    document.print(&writer);
    // print returns nothing, so success is judged by the output file existing and not being empty.
    if (!QFileInfo(arguments[2]).isFile() || QFileInfo(arguments[2]).size() == 0) {
        std::fprintf(stderr, "presenzo-manual: could not write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
