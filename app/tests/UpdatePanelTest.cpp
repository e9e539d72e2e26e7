// The update panel: the installed version and where new versions come from,
// told as it is (there is no update server), and the program icon.

#include "app/main/AppIcon.h"
#include "app/main/FormMain.h"
#include "app/main/SidePanels.h"
#include "app/testing/PanelTestMain.h"

#include <QLabel>
#include <QtTest>

using namespace dorvane;
using namespace dorvane::ui;
using dorvane::testing::FindControl;

namespace {

// Everything the panel shows, in one text.
QString PanelText(const QWidget& panel)
{
    QString text;
    for (const QLabel* label : panel.findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    for (const QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        text += button->text() + QLatin1Char('\n');
    return text;
}

} // namespace

class UpdatePanelTest : public QObject {
    Q_OBJECT

private slots:
    void tellsWhereNewVersionsComeFrom_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("source");
        QTest::newRow("package") << int(TInstallKind::Package) << "/usr/"
                                 << "Installiert als Paket „dorvane“ der Paketverwaltung (unter /usr/)."
                                 << "über die Paketverwaltung";
        QTest::newRow("installed from source") << int(TInstallKind::Installed) << "/opt/werkzeuge/"
                                               << "Aus dem Quelltext gebaut und unter /opt/werkzeuge/ installiert."
                                               << "neu bauen und erneut installieren";
        QTest::newRow("build tree") << int(TInstallKind::BuildTree) << ""
                                    << "Aus dem Quelltext gebaut und aus dem Build-Ordner gestartet."
                                    << "neu bauen („./build.sh build“)";
    }

    void tellsWhereNewVersionsComeFrom()
    {
        QFETCH(int, kind);
        QFETCH(QString, prefix);
        QFETCH(QString, origin);
        QFETCH(QString, source);
        TInstallation installation;
        installation.kind = static_cast<TInstallKind>(kind);
        installation.prefix = prefix.toStdString();
        installation.packageName = installation.kind == TInstallKind::Package ? "dorvane" : "";
        TUpdatePanel panel(QStringLiteral("v1.2.3.4"), installation);

        const QString text = PanelText(panel);
        QVERIFY2(text.contains(QStringLiteral("Sie verwenden Dorvane v1.2.3.4.")), qPrintable(text));
        QCOMPARE(FindControl<QLabel>(panel, "LabelUpdateOrigin")->text(), origin);
        const QString updates = FindControl<QLabel>(panel, "LabelUpdateSource")->text();
        QVERIFY2(updates.contains(source), qPrintable(updates));
        QVERIFY(updates.contains(QStringLiteral("fragt keinen Server")));
        // Nothing reads as the result of a check that never ran.
        for (const char* claim : {"ist aktuell", "neueste Version", "Neue Version verfügbar", "Überprüft beim"})
            QVERIFY2(!text.contains(QString::fromUtf8(claim), Qt::CaseInsensitive), claim);
        QVERIFY(text.contains(QStringLiteral("findet beim Programmstart nicht statt")));

        auto* startup = FindControl<QCheckBox>(panel, "FlatCheckBoxUpdateStartup");
        QCOMPARE(startup->text(), QStringLiteral("Bei Programmstart prüfen"));
        QVERIFY(startup->isEnabled());
    }

    void versionLabelOpensThePanelWithoutPretendingToCheck()
    {
        TFormMain form;
        auto* version = FindControl<QLabel>(form, "LabelVersion");
        QVERIFY(!version->toolTip().contains(QStringLiteral("prüfen")));
        form.LabelVersionClick();
        QVERIFY(form.UpdatePanel()->isVisibleTo(&form));
        QVERIFY(!FindControl<QLabel>(form, "LabelNewVersion")->isVisibleTo(&form));
        // The test runs from the build tree.
        QCOMPARE(FindControl<QLabel>(*form.UpdatePanel(), "LabelUpdateOrigin")->text(),
                 QStringLiteral("Aus dem Quelltext gebaut und aus dem Build-Ordner gestartet."));
        QVERIFY(PanelText(*form.UpdatePanel()).contains(TFormMain::VersionText()));
    }

    void programIconHasEveryThemeSize()
    {
        const QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 24, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    }
};

DORVANE_PANEL_TEST_MAIN(UpdatePanelTest)
#include "UpdatePanelTest.moc"
