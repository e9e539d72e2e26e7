#pragma once
// The three side panels that share the content area with the tools: the
// settings panel, the information panel and the update panel.

#include "app/engine/Settings.h"
#include "app/shell/FileTypeRegistration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace dorvane::ui {

class TSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsPanel(QWidget* parent = nullptr);

    // Shows the given fields in the controls.
    void ShowFields(const TSettings& fields);
    // Reads the panel values from the controls into fields.
    void ReadFields(TSettings& fields) const;

    QRadioButton* FlatRadioButtonSettingsZLib;
    QRadioButton* FlatRadioButtonSettingsBZip;
    QRadioButton* FlatRadioButtonSettingsPPM;
    QRadioButton* FlatRadioButtonSettingsNone;
    QRadioButton* FlatRadioButtonSettingsDuration;
    QRadioButton* FlatRadioButtonSettingsSize;
    QRadioButton* FlatRadioButtonSettingsBalanced;
    QComboBox* FlatComboBoxSettingsDeletion;
    QCheckBox* FlatCheckBoxSettingsZerofiles;
    QComboBox* FlatComboBoxSettingsContainerFormat;
    QCheckBox* FlatCheckBoxSettingsTrash;
    QPushButton* LMDMMButtonSettingsCancel;
    QPushButton* LMDMMButtonSettingsApply;
};

class TInfoPanel final : public QWidget {
    Q_OBJECT
public:
    TInfoPanel(const QString& rightsNotice, const QString& version, QWidget* parent = nullptr);
};

// Shows the installed version and where new versions come from. There is no
// update server: a package install is updated by the package manager, a
// build from source by a new build. The start-up check box keeps its stored
// value, and the panel says plainly that no check runs.
class TUpdatePanel final : public QWidget {
    Q_OBJECT
public:
    // For the running program (found from its own path).
    TUpdatePanel(const QString& version, QWidget* parent = nullptr);
    TUpdatePanel(const QString& version, const TInstallation& installation, QWidget* parent = nullptr);
    QCheckBox* FlatCheckBoxUpdateStartup;
};

} // namespace dorvane::ui
