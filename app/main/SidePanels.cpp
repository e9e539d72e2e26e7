/*
 * Builds the three side panels that share the main window's content area: settings, info and
 * update. The settings panel lays six numbered sections into a scroll area above the Abbrechen and
 * Übernehmen buttons, and ShowFields and ReadFields move values between its controls and a
 * TSettings using one numbering: method buttons by family number, priority 0 to 2, and combo box
 * indices for deletion type and container format. The info panel centres the product name, version
 * and two links above the rights notice. The update panel describes how the running program was
 * installed, as DetectInstallation reports it.
 */
#include "app/main/SidePanels.h"

#include "app/main/LinkLabel.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Paths.h"
#include "app/ui/ToolPanel.h"
#include "crypto/container/CompressionMethod.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace dorvane::ui {

namespace {

QLabel* PanelTitle(const QString& text, QWidget* parent)
{
    // The title is parented at once, but the caller still has to add it to a layout for it to be
    // placed.
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("PanelTitle"));
    return title;
}

// The button is made without a parent and gets one when its layout ends up installed on a widget;
// the group only makes it exclusive with the other buttons passed the same group.
QRadioButton* Radio(const QString& name, const QString& text, QButtonGroup* group, QLayout* layout)
{
    auto* radio = new QRadioButton(text);
    radio->setObjectName(name);
    group->addButton(radio);
    layout->addWidget(radio);
    return radio;
}

// The settings panel's name of a compressor family, from the method table.
QString FamilyLabel(TCompressorFamily family)
{
    // The enum value indexes the family table directly, so the table's order has to follow
    // TCompressorFamily's numbering.
    return QString::fromUtf8(CompressionFamilies()[static_cast<std::size_t>(family)].settingsLabel);
}

// The method buttons by CompressionType (a family's number).
std::array<QRadioButton*, kCompressionTypeCount> MethodButtons(const TSettingsPanel& panel)
{
    // Positions follow the family numbers, not the on-screen order, which starts with ZLib and
    // ends with the Stored button; ShowFields and ReadFields both depend on this mapping.
    std::array<QRadioButton*, kCompressionTypeCount> buttons{};
    buttons[static_cast<std::size_t>(TCompressorFamily::Stored)] = panel.FlatRadioButtonSettingsNone;
    buttons[static_cast<std::size_t>(TCompressorFamily::Zlib)] = panel.FlatRadioButtonSettingsZLib;
    buttons[static_cast<std::size_t>(TCompressorFamily::Bzip2)] = panel.FlatRadioButtonSettingsBZip;
    buttons[static_cast<std::size_t>(TCompressorFamily::Ppm)] = panel.FlatRadioButtonSettingsPPM;
    return buttons;
}

} // namespace

TSettingsPanel::TSettingsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LMDBackPanelSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelTitle(QStringLiteral("Einstellungen"), this));
    // The sections keep their natural height and scroll when the card is too
    // low for all of them; squeezed, their explanations would overlap.
    auto* scroll = new QScrollArea(this);
    // With resizable content the body tracks the viewport's width, and with the horizontal bar
    // off, long explanations wrap instead of widening the page.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("SettingsSections"));
    // On the card's white, like the other side panels.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#SettingsSections { background: transparent; }"));
    // Together with the transparent style above, an unfilled viewport lets the card's own
    // background show through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 8, 0);

    // AddSection appends a numbered, titled section with its explanation to the sections layout
    // and returns the box that takes that section's controls.
    auto* methods = TToolPanel::AddSection(
        sections, QStringLiteral("1"), QStringLiteral("Kompressionsverfahren"),
        QStringLiteral("Wählen Sie bitte ein Kompressionsverfahren für die Verschlüsselung von Dateien."));
    auto* methodRow = new QHBoxLayout;
    // The group belongs to the panel and makes the four compression buttons exclusive.
    auto* methodGroup = new QButtonGroup(this);
    FlatRadioButtonSettingsZLib = Radio(QStringLiteral("FlatRadioButtonSettingsZLib"),
                                        FamilyLabel(TCompressorFamily::Zlib), methodGroup, methodRow);
    FlatRadioButtonSettingsBZip = Radio(QStringLiteral("FlatRadioButtonSettingsBZip"),
                                        FamilyLabel(TCompressorFamily::Bzip2), methodGroup, methodRow);
    FlatRadioButtonSettingsPPM = Radio(QStringLiteral("FlatRadioButtonSettingsPPM"),
                                       FamilyLabel(TCompressorFamily::Ppm), methodGroup, methodRow);
    FlatRadioButtonSettingsNone = Radio(QStringLiteral("FlatRadioButtonSettingsNone"),
                                        FamilyLabel(TCompressorFamily::Stored), methodGroup, methodRow);
    methodRow->addStretch(1);
    methods->addLayout(methodRow);
    // ZLib is only the starting choice until ShowFields puts the loaded values in.
    FlatRadioButtonSettingsZLib->setChecked(true);

    auto* priority =
        TToolPanel::AddSection(sections, QStringLiteral("2"), QStringLiteral("Priorität"),
                               QStringLiteral("Entscheiden Sie bitte, ob die Geschwindigkeit oder die Ausgabegröße bei "
                                              "der Verschlüsselung von Dateien im Vordergrund stehen soll."));
    auto* priorityRow = new QHBoxLayout;
    auto* priorityGroup = new QButtonGroup(this);
    FlatRadioButtonSettingsDuration =
        Radio(QStringLiteral("FlatRadioButtonSettingsDuration"), QStringLiteral("Dauer"), priorityGroup, priorityRow);
    FlatRadioButtonSettingsSize =
        Radio(QStringLiteral("FlatRadioButtonSettingsSize"), QStringLiteral("Größe"), priorityGroup, priorityRow);
    FlatRadioButtonSettingsBalanced = Radio(QStringLiteral("FlatRadioButtonSettingsBalanced"),
                                            QStringLiteral("ausgeglichen"), priorityGroup, priorityRow);
    priorityRow->addStretch(1);
    priority->addLayout(priorityRow);
    // Dauer is priority 0, the first entry of ShowFields' priority table and the first answer in
    // ReadFields.
    FlatRadioButtonSettingsDuration->setChecked(true);

    auto* original = TToolPanel::AddSection(
        sections, QStringLiteral("3"), QStringLiteral("Originaldatei"),
        QStringLiteral(
            "Legen Sie bitte fest, ob die Originaldatei bei der Verschlüsselung sicher gelöscht werden soll."));
    auto* deletionRow = new QHBoxLayout;
    // Label and combo box share one row with a stretch after them, so the box keeps its natural
    // width.
    deletionRow->addWidget(new QLabel(QStringLiteral("Löschmethode:")));
    // The selected index is stored as DeletionType, so the order of the four entries is part of
    // the stored values.
    FlatComboBoxSettingsDeletion = new QComboBox;
    FlatComboBoxSettingsDeletion->setObjectName(QStringLiteral("FlatComboBoxSettingsDeletion"));
    // Entry 0 deletes without overwriting (the stored number stays 0).
    FlatComboBoxSettingsDeletion->addItems({QStringLiteral("Ohne Überschreiben"), QStringLiteral("Zufallswerte"),
                                            QStringLiteral("US DoD 5220.22-M E"),
                                            QStringLiteral("Deutscher Standard")});
    deletionRow->addWidget(FlatComboBoxSettingsDeletion);
    deletionRow->addStretch(1);
    original->addLayout(deletionRow);

    auto* zero = TToolPanel::AddSection(
        sections, QStringLiteral("4"), QStringLiteral("0 Byte-Dateien"),
        QStringLiteral("Entscheiden Sie bitte, ob 0 Byte-Dateien bei der Duplikatsuche ignoriert werden sollen."));
    FlatCheckBoxSettingsZerofiles = new QCheckBox(QStringLiteral("0 Byte-Dateien ignorieren"));
    FlatCheckBoxSettingsZerofiles->setObjectName(QStringLiteral("FlatCheckBoxSettingsZerofiles"));
    // Both check boxes on this panel start checked; ShowFields replaces these states with the
    // loaded ones.
    FlatCheckBoxSettingsZerofiles->setChecked(true);
    zero->addWidget(FlatCheckBoxSettingsZerofiles);

    auto* format = TToolPanel::AddSection(
        sections, QStringLiteral("5"), QStringLiteral("Containerformat"),
        QStringLiteral(
            "Wählen Sie bitte das Format neuer verschlüsselter Dateien. Entschlüsselt werden beide Formate."));
    FlatComboBoxSettingsContainerFormat = new QComboBox;
    FlatComboBoxSettingsContainerFormat->setObjectName(QStringLiteral("FlatComboBoxSettingsContainerFormat"));
    // Index 0 is the compatible format and 1 the sealed one, and currentIndex is stored unchanged
    // as ContainerFormat.
    FlatComboBoxSettingsContainerFormat->addItems(
        {QStringLiteral("Kompatibel (.dvc 4.02)"), QStringLiteral("Versiegelt")});
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(FlatComboBoxSettingsContainerFormat);
    formatRow->addStretch(1);
    format->addLayout(formatRow);
    auto* removal = TToolPanel::AddSection(
        sections, QStringLiteral("6"), QStringLiteral("Löschen"),
        QStringLiteral("Entscheiden Sie bitte, ob „Löschen“ in den Such- und Duplikatergebnissen Dateien in den "
                       "Papierkorb verschiebt oder endgültig löscht."));
    FlatCheckBoxSettingsTrash = new QCheckBox(QStringLiteral("In den Papierkorb verschieben"));
    FlatCheckBoxSettingsTrash->setObjectName(QStringLiteral("FlatCheckBoxSettingsTrash"));
    FlatCheckBoxSettingsTrash->setChecked(true);
    removal->addWidget(FlatCheckBoxSettingsTrash);

    // The stretch keeps the sections at the top when the card is taller than they need.
    sections->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LMDMMButtonSettingsCancel = new QPushButton(QStringLiteral("Abbrechen"));
    LMDMMButtonSettingsCancel->setObjectName(QStringLiteral("LMDMMButtonSettingsCancel"));
    LMDMMButtonSettingsApply = new QPushButton(QStringLiteral("Übernehmen"));
    LMDMMButtonSettingsApply->setObjectName(QStringLiteral("LMDMMButtonSettingsApply"));
    for (QPushButton* button : {LMDMMButtonSettingsCancel, LMDMMButtonSettingsApply}) {
        button->setMinimumWidth(120);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // The buttons sit outside the scroll area, so they stay visible however far the sections are
    // scrolled.
    layout->addLayout(buttons);
}

// Expects CompressionType below kCompressionTypeCount and CompressionPriority from 0 to 2, since
// both index arrays without a check; checking one radio button clears the rest of its group, so
// CompressionPriority 1 leaves only Größe checked.
void TSettingsPanel::ShowFields(const TSettings& fields)
{
    const auto methods = MethodButtons(*this);
    QRadioButton* priorities[] = {FlatRadioButtonSettingsDuration, FlatRadioButtonSettingsSize,
                                  FlatRadioButtonSettingsBalanced};
    methods[static_cast<std::size_t>(fields.CompressionType)]->setChecked(true);
    priorities[fields.CompressionPriority]->setChecked(true);
    FlatComboBoxSettingsDeletion->setCurrentIndex(fields.DeletionType);
    FlatCheckBoxSettingsZerofiles->setChecked(fields.IgnoreZerofiles);
    FlatComboBoxSettingsContainerFormat->setCurrentIndex(fields.ContainerFormat);
    FlatCheckBoxSettingsTrash->setChecked(fields.DeleteToTrash);
}

void TSettingsPanel::ReadFields(TSettings& fields) const
{
    const auto methods = MethodButtons(*this);
    // Starting from Stored means that with no method button checked the result is the Stored
    // family; otherwise the loop keeps the number of the checked button, so a checked BZip button
    // yields Bzip2's family number.
    fields.CompressionType = static_cast<int>(TCompressorFamily::Stored);
    for (std::size_t type = 0; type < methods.size(); ++type)
        if (methods[type]->isChecked())
            fields.CompressionType = static_cast<int>(type);
    // Anything other than Dauer or Größe gives 2, so ausgeglichen is also the answer when no
    // priority button is checked; the numbers match the order ShowFields uses.
    fields.CompressionPriority = FlatRadioButtonSettingsDuration->isChecked() ? 0
                                 : FlatRadioButtonSettingsSize->isChecked()   ? 1
                                                                              : 2;
    fields.DeletionType = FlatComboBoxSettingsDeletion->currentIndex();
    fields.IgnoreZerofiles = FlatCheckBoxSettingsZerofiles->isChecked();
    fields.ContainerFormat = FlatComboBoxSettingsContainerFormat->currentIndex();
    fields.DeleteToTrash = FlatCheckBoxSettingsTrash->isChecked();
}

// Builds the info card: title, then the product, tagline and version lines centred between two
// stretches, the two links, and the word-wrapped rights notice at the bottom.
TInfoPanel::TInfoPanel(const QString& rightsNotice, const QString& version, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LMDBackPanelInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelTitle(QStringLiteral("Info"), this));
    layout->addStretch(1);
    auto* product = new QLabel(QStringLiteral("Dorvane"), this);
    product->setObjectName(QStringLiteral("InfoProduct"));
    product->setAlignment(Qt::AlignCenter);
    layout->addWidget(product);
    auto* line = new QLabel(QStringLiteral("Funktionssammlung für Dateioperationen"), this);
    line->setObjectName(QStringLiteral("InfoLine"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    auto* versionLine = new QLabel(QStringLiteral("Version ") + version, this);
    versionLine->setObjectName(QStringLiteral("InfoVersion"));
    versionLine->setAlignment(Qt::AlignCenter);
    layout->addWidget(versionLine);
    auto* links = new QHBoxLayout;
    links->addStretch(1);
    auto* productPage = new TLinkLabel(QStringLiteral("LabelInfoProductPage"), QStringLiteral("Produktseite"), this);
    productPage->setToolTip(QStringLiteral("Produktseite besuchen"));
    auto* forum = new TLinkLabel(QStringLiteral("LabelInfoForum"), QStringLiteral("Anwenderforum"), this);
    forum->setToolTip(QStringLiteral("Anwenderforum besuchen"));
    links->addWidget(productPage);
    links->addSpacing(24);
    links->addWidget(forum);
    links->addStretch(1);
    layout->addSpacing(16);
    layout->addLayout(links);
    // Each link hands its fixed page address to OpenOrReport with the panel as parent; with the
    // panel as context object, the connections end when the panel is destroyed.
    connect(productPage, &TLinkLabel::clicked, this,
            [this] { OpenOrReport(this, QStringLiteral("https://dorvane.org/")); });
    connect(forum, &TLinkLabel::clicked, this,
            [this] { OpenOrReport(this, QStringLiteral("https://dorvane.org/forum/")); });
    layout->addStretch(1);
    auto* rights = new QLabel(rightsNotice, this);
    rights->setObjectName(QStringLiteral("InfoRights"));
    rights->setAlignment(Qt::AlignCenter);
    rights->setWordWrap(true);
    layout->addWidget(rights);
}

// This constructor finds the installation from the running executable's path, turned into bytes by
// PathBytes; the second constructor takes an installation directly, so any given installation can
// be described.
TUpdatePanel::TUpdatePanel(const QString& version, QWidget* parent)
    : TUpdatePanel(version, DetectInstallation(PathBytes(QCoreApplication::applicationFilePath())), parent)
{
}

TUpdatePanel::TUpdatePanel(const QString& version, const TInstallation& installation, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LMDBackPanelUpdate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelTitle(QStringLiteral("Aktualisierung"), this));

    // The prefix is turned into display text once and used by the package and installed cases; the
    // build-tree text does not mention it.
    const QString prefix = DisplayPath(installation.prefix);
    QString origin;
    QString updates;
    // Each installation kind sets the origin line and the update advice together.
    switch (installation.kind) {
    case TInstallKind::Package:
        // %1 takes the package name and %2 the prefix, so a package foo under /usr reads
        // "Installiert als Paket „foo“ der Paketverwaltung (unter /usr)."
        origin = QStringLiteral("Installiert als Paket „%1“ der Paketverwaltung (unter %2).")
                     .arg(QString::fromStdString(installation.packageName), prefix);
        updates = QStringLiteral("Neue Versionen kommen über die Paketverwaltung Ihres Systems, zusammen mit den "
                                 "übrigen Aktualisierungen (zum Beispiel „sudo apt update && sudo apt upgrade“ "
                                 "oder die Softwareverwaltung Ihres Desktops).");
        break;
    case TInstallKind::Installed:
        origin = QStringLiteral("Aus dem Quelltext gebaut und unter %1 installiert.").arg(prefix);
        updates = QStringLiteral("Neue Versionen kommen mit einem neuen Stand des Quelltextes: aktualisieren, neu "
                                 "bauen und erneut installieren.");
        break;
    case TInstallKind::BuildTree:
        origin = QStringLiteral("Aus dem Quelltext gebaut und aus dem Build-Ordner gestartet.");
        updates = QStringLiteral("Neue Versionen kommen mit einem neuen Stand des Quelltextes: aktualisieren und "
                                 "neu bauen („./build.sh build“).");
        break;
    }

    // Section 1's explanation carries the version text given to the constructor, and the origin
    // line follows below it.
    auto* installed = TToolPanel::AddSection(layout, QStringLiteral("1"), QStringLiteral("Installierte Version"),
                                             QStringLiteral("Sie verwenden Dorvane %1.").arg(version));
    auto* originLabel = new QLabel(origin, this);
    originLabel->setObjectName(QStringLiteral("LabelUpdateOrigin"));
    originLabel->setWordWrap(true);
    installed->addWidget(originLabel);

    // Section 2 gets an empty explanation; its whole text is the label added below.
    auto* source = TToolPanel::AddSection(layout, QStringLiteral("2"), QStringLiteral("Neue Versionen"), QString());
    // The kind-specific advice is followed by the same closing sentence for each kind, saying that
    // the program asks no server for new versions and downloads nothing.
    auto* updatesLabel = new QLabel(updates + QStringLiteral(" Dorvane selbst fragt keinen Server nach neuen "
                                                             "Versionen und lädt nichts herunter."),
                                    this);
    updatesLabel->setObjectName(QStringLiteral("LabelUpdateSource"));
    updatesLabel->setWordWrap(true);
    source->addWidget(updatesLabel);

    // The specified control and its stored value stay; its text no longer
    // promises a check that nothing performs.
    auto* startup = TToolPanel::AddSection(
        layout, QStringLiteral("3"), QStringLiteral("Prüfung beim Programmstart"),
        QStringLiteral("Die Einstellung wird gespeichert. Eine Prüfung auf neue Versionen findet beim "
                       "Programmstart nicht statt, weil es keinen Update-Server gibt; neue Versionen "
                       "erhalten Sie wie oben beschrieben."));
    FlatCheckBoxUpdateStartup = new QCheckBox(QStringLiteral("Bei Programmstart prüfen"), this);
    FlatCheckBoxUpdateStartup->setObjectName(QStringLiteral("FlatCheckBoxUpdateStartup"));
    // The check box starts checked and is a public member, so the panel's owner sets and reads its
    // state.
    FlatCheckBoxUpdateStartup->setChecked(true);
    startup->addWidget(FlatCheckBoxUpdateStartup);
    // The final stretch keeps the three sections at the top of the panel.
    layout->addStretch(1);
}

} // namespace dorvane::ui
