/*
 * Gives the whole application one look built from code alone. ApplySkin picks the Fusion style
 * when the platform offers it, sets a 9-point sans-serif font and then lays the style sheet over
 * both. The sheet selects widgets by object name, so a widget is styled only when its code sets a
 * matching objectName, and renaming a widget drops its styling without any error.
 */
#include "app/main/Skin.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace dorvane::ui {

namespace {

// Of two rules with equal weight, the later one wins: LabelNewVersion takes its colour from its
// own rule below the rule it shares with LabelVersion. The LMDMMButton prefix rules match only
// QToolButton, so the settings panel's QPushButtons with that prefix follow the QPushButton rules,
// and Apply is styled through its own id.
const char* const kStyleSheet = R"(
QWidget#FormMain { background: #f4f6fa; }
QLabel#Brand { color: white; font-size: 20pt; font-weight: 600; letter-spacing: 1px; }
QLabel#Tagline { color: #8fa3c7; font-size: 8pt; }
QWidget#BrandAccent { background: #3d8bfd; border-radius: 1px; }
QToolButton[objectName^="LMDMMButton"] {
    color: #c9d4ea; background: transparent; border: none; border-radius: 8px;
    text-align: left; padding-left: 14px; font-size: 9pt;
}
QToolButton[objectName^="LMDMMButton"]:hover { background: rgba(255,255,255,0.08); color: white; }
QToolButton[objectName^="LMDMMButton"]:checked {
    background: #3d8bfd; color: white; font-weight: 600;
}
QToolButton[objectName^="LMDMMButton"]:disabled { color: #5d6b88; }
QToolButton[objectName^="LMDMMButton"]:checked:disabled { background: #2c5694; color: #c9d4ea; }
QToolButton#ButtonMinimize, QToolButton#ButtonClose {
    color: #5b6478; background: transparent; border: none; border-radius: 6px; font-size: 11pt;
}
QToolButton#ButtonMinimize:hover { background: #e3e8f1; }
QToolButton#ButtonClose:hover { background: #e5484d; color: white; }
QLabel#LabelSettings, QLabel#LabelHelp, QLabel#LabelInfo { color: #2c3a57; }
QLabel#LabelVersion, QLabel#LabelNewVersion { color: #8fa3c7; font-weight: normal; }
QLabel#LabelNewVersion { color: #ffd166; }
QLabel#LabelDesc { color: #6b7489; font-size: 8pt; }
QLabel#PanelTitle { color: #1d2b4a; font-size: 13pt; font-weight: 600; padding: 2px 0 4px 0; }
QLabel#SectionNumber {
    background: #3d8bfd; color: white; border-radius: 13px; font-weight: 600;
}
QLabel#SectionTitle { color: #1d2b4a; font-weight: 600; }
QLabel#SectionText { color: #5b6478; }
QLabel#InfoProduct { color: #1d2b4a; font-size: 26pt; font-weight: 600; }
QLabel#InfoLine { color: #5b6478; font-size: 10pt; }
QLabel#InfoRights { color: #8a93a6; }
QPushButton {
    background: #eef2f8; color: #1d2b4a; border: 1px solid #d3dae6; border-radius: 6px;
    padding: 5px 14px;
}
QPushButton:hover { background: #e3e9f3; }
QPushButton:disabled { color: #a3abbb; background: #f3f5f9; }
QPushButton[objectName$="Next"], QPushButton#LMDMMButtonSettingsApply {
    background: #3d8bfd; color: white; border: 1px solid #2f7bec; font-weight: 600;
}
QPushButton[objectName$="Next"]:hover, QPushButton#LMDMMButtonSettingsApply:hover { background: #2f7bec; }
QPushButton[objectName$="Next"]:disabled { background: #a9c7f5; border-color: #a9c7f5; }
QTreeView, QTreeWidget, QListView {
    border: 1px solid #dde2ec; border-radius: 6px; background: white;
    selection-background-color: #dbe8fd; selection-color: #1d2b4a;
}
QHeaderView::section {
    background: #f4f6fa; color: #5b6478; border: none; border-bottom: 1px solid #dde2ec; padding: 4px 6px;
}
QLineEdit, QComboBox, QDateTimeEdit, QSpinBox {
    border: 1px solid #d3dae6; border-radius: 5px; padding: 3px 6px; background: white;
}
QLineEdit:focus, QComboBox:focus, QDateTimeEdit:focus { border-color: #3d8bfd; }
QProgressBar {
    border: 1px solid #d3dae6; border-radius: 6px; background: #eef2f8; text-align: center; height: 16px;
}
QProgressBar::chunk { background: #3d8bfd; border-radius: 5px; }
)";

} // namespace

void ApplySkin(QApplication& app)
{
    // QStyleFactory::create returns null when the style is not available, and then the platform's
    // default style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    // The sheet is set last, so its rules sit on top of the style and the font chosen above.
    app.setStyleSheet(QString::fromUtf8(kStyleSheet));
}

} // namespace dorvane::ui
