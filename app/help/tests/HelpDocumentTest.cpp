// The help document the "Hilfe" link opens: built beside the executable as a
// real multi-page PDF, and the tool that writes it fails loudly rather than
// leaving a broken file behind.

#include "app/testing/PanelTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects, not the page tree ("/Type /Pages").
int PageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

bool LooksLikePdf(const QByteArray& pdf)
{
    return pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF");
}

// Runs the generator; returns its exit code (-1 when it did not finish).
int RunGenerator(const QString& input, const QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DORVANE_HELPDOC_TOOL), {input, output});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

class HelpDocumentTest final : public QObject {
    Q_OBJECT

private slots:
    void DocumentLiesBesideTheExecutable()
    {
        const QString pdfPath =
            QFileInfo(QStringLiteral(DORVANE_EXECUTABLE)).dir().filePath(QStringLiteral("dorvane.pdf"));
        QVERIFY2(QFileInfo::exists(pdfPath), qPrintable(pdfPath));
        const QByteArray pdf = ReadAll(pdfPath);
        QVERIFY(LooksLikePdf(pdf));
        QVERIFY2(PageCount(pdf) > 1, qPrintable(QString::number(PageCount(pdf))));
    }

    void PageBreaksGiveSeparatePages()
    {
        dorvane::testing::TempDir dir;
        const std::string input =
            dir.write("manual.html", "<html><head><title>Test</title></head><body><h1>Eins</h1><p>Text</p>"
                                     "<h1 style=\"page-break-before: always\">Zwei</h1><p>Umlaute: äöüß</p>"
                                     "</body></html>");
        const QString output = QString::fromStdString(dir / "out.pdf");
        QCOMPARE(RunGenerator(QString::fromStdString(input), output), 0);
        const QByteArray pdf = ReadAll(output);
        QVERIFY(LooksLikePdf(pdf));
        QCOMPARE(PageCount(pdf), 2);
    }

    void UnreadableOrEmptyInputWritesNothing()
    {
        dorvane::testing::TempDir dir;
        const QString output = QString::fromStdString(dir / "out.pdf");
        QVERIFY(RunGenerator(QString::fromStdString(dir / "missing.html"), output) > 0);
        QVERIFY(!QFileInfo::exists(output));

        const std::string empty = dir.write("empty.html", "");
        QVERIFY(RunGenerator(QString::fromStdString(empty), output) > 0);
        QVERIFY(!QFileInfo::exists(output));
        // No temporary file of the atomic write is left behind either.
        QCOMPARE(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files).size(), qsizetype(1));
    }
};

DORVANE_PANEL_TEST_MAIN(HelpDocumentTest)
#include "HelpDocumentTest.moc"
