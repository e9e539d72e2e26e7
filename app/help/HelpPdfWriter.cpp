// dorvane-helpdoc INPUT.html OUTPUT.pdf
//
// Build-time tool: lays out the German user manual (Qt's rich-text subset of
// HTML) on A4 pages and writes it as the PDF that the window's "Hilfe" link
// opens. It needs no display: without QT_QPA_PLATFORM it runs offscreen.
//
// The output is written through QSaveFile, so an interrupted or failed run
// never leaves a truncated dorvane.pdf that the build would take as current.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kResolutionDpi = 300;
constexpr double kFooterGapMm = 6.0; // between the body and the page number line
const QMarginsF kPageMarginsMm{22.0, 20.0, 22.0, 18.0};

// Typography shared by every page. Kept here rather than in the HTML so the
// manual stays plain markup that reads well in a browser too.
const char* const kStyleSheet = R"(
    body { font-size: 10pt; }
    h1 { font-size: 17pt; font-weight: bold; color: #a60d00; margin-top: 18px; margin-bottom: 8px; }
    h2 { font-size: 13pt; font-weight: bold; color: #a60d00; margin-top: 14px; margin-bottom: 4px; }
    h3 { font-size: 11pt; font-weight: bold; margin-top: 10px; margin-bottom: 3px; }
    p { margin-top: 3px; margin-bottom: 5px; }
    li { margin-bottom: 2px; }
    table { margin-top: 4px; margin-bottom: 8px; }
    th { background-color: #f3e6dc; font-weight: bold; text-align: left; }
    code { font-family: "DejaVu Sans Mono", monospace; font-size: 9pt; }
    .note { background-color: #fff9f4; }
    .cover { font-size: 28pt; font-weight: bold; color: #a60d00; }
)";

void Fail(const QString& message)
{
    std::fprintf(stderr, "dorvane-helpdoc: %s\n", qPrintable(message));
}

std::optional<QString> ReadUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

void DrawFooter(QPainter& painter, const QRectF& footer, int page, int pageCount, const QString& title)
{
    painter.save();
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawLine(footer.topLeft(), footer.topRight());
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, title);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Seite %1 von %2").arg(page).arg(pageCount));
    painter.restore();
}

// Lays the document out page by page: QTextDocument::print() cannot add a
// footer, so each page paints its slice of the document and then the footer.
bool WritePdf(QTextDocument& document, QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setResolution(kResolutionDpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kPageMarginsMm, QPageLayout::Millimeter));
    const QString title = document.metaInformation(QTextDocument::DocumentTitle);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Dorvane"));

    const QRectF paintRect = writer.pageLayout().paintRectPixels(kResolutionDpi);
    QFont footerFont(document.defaultFont());
    footerFont.setPointSizeF(8.0);
    const double gap = kFooterGapMm / 25.4 * kResolutionDpi;
    const double footerHeight = QFontMetricsF(footerFont, &writer).height() + gap;

    // Lay the text out in the writer's own units so point sizes come out right.
    document.documentLayout()->setPaintDevice(&writer);
    const QSizeF body(paintRect.width(), paintRect.height() - footerHeight);
    document.setPageSize(body);
    const int pageCount = document.pageCount();

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        // The painter's origin is already the top left corner of the margins.
        painter.translate(0, -page * body.height());
        const QRectF slice(0, page * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        painter.setClipRect(slice);
        document.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(footerFont);
        const double footerTop = body.height() + gap / 2;
        const QRectF footer(0, footerTop, paintRect.width(), paintRect.height() - footerTop);
        DrawFooter(painter, footer, page + 1, pageCount, title);
    }
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        Fail(QStringLiteral("usage: dorvane-helpdoc INPUT.html OUTPUT.pdf"));
        return 2;
    }
    const QString input = args.at(1);
    const QString output = args.at(2);

    const std::optional<QString> html = ReadUtf8(input);
    if (!html) {
        Fail(QStringLiteral("cannot read %1").arg(input));
        return 1;
    }

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setDefaultStyleSheet(QString::fromUtf8(kStyleSheet));
    document.setHtml(*html);
    if (document.isEmpty()) {
        Fail(QStringLiteral("%1 holds no text").arg(input));
        return 1;
    }

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
        return 1;
    }
    if (!WritePdf(document, file) || !file.commit()) {
        Fail(QStringLiteral("writing %1 failed: %2").arg(output, file.errorString()));
        return 1;
    }
    return 0;
}
