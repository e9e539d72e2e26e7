#pragma once
// The attribute changer: page 1 chooses files in a folder tree, page 2 the
// time stamps and attributes to change, page 3 collects the files, applies
// the changes and shows one result row per file.

#include "app/ui/ToolPanel.h"
#include "attributes/engine/AttributeOptions.h"

#include <QString>

#include <string>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dorvane::ui {

class TFolderTree;

class TAttributesPanel final : public TToolPanel {
    Q_OBJECT
public:
    TAttributesPanel(bool& cancel, QWidget* parent = nullptr);

    void Activate() override;

    // The changes as the options page shows them now, time stamps composed
    // from each calendar's selected day and its time field.
    TAttributeOptions AttributeOptions() const;

    // The eight characters of a time field as typed, unfilled places as blanks.
    static std::string TimeFieldText(const QLineEdit* field);

    // Shows, beside each chosen time field, why its time cannot be set (no
    // time of day, or skipped by the change to summer time on that day).
    // True when every chosen time can be set; otherwise the first field with
    // a problem may take the focus.
    bool CheckTimeFields(bool focusFirstProblem = false);
    static QString TimeProblemText(const SystemTime& local);

public slots:
    void LMDMMButtonAttributesNextClick();
    void LMDMMButtonAttributesBackClick();

private:
    void BuildSelectionPage();
    void BuildOptionsPage();
    void BuildRunPage();

    void Run();
    void NewOperation();

    QWidget* TrsPanelAttributes1 = nullptr;
    QWidget* TrsPanelAttributes2 = nullptr;
    QWidget* TrsPanelAttributes3 = nullptr;

    TFolderTree* JamShellTreeAttributes = nullptr;

    QCheckBox* FlatCheckBoxAttributesDateCreation = nullptr;
    QCheckBox* FlatCheckBoxAttributesDateChange = nullptr;
    QCheckBox* FlatCheckBoxAttributesDateAccess = nullptr;
    QCalendarWidget* QtCalendarAttributesCreation = nullptr;
    QCalendarWidget* QtCalendarAttributesChange = nullptr;
    QCalendarWidget* QtCalendarAttributesAccess = nullptr;
    QLineEdit* FlatMaskEditAttributesTimeCreation = nullptr;
    QLineEdit* FlatMaskEditAttributesTimeChange = nullptr;
    QLineEdit* FlatMaskEditAttributesTimeAccess = nullptr;
    QComboBox* FlatComboBoxAttributesReadOnly = nullptr;
    QComboBox* FlatComboBoxAttributesHidden = nullptr;
    QComboBox* FlatComboBoxAttributesArchive = nullptr;
    QComboBox* FlatComboBoxAttributesSystem = nullptr;

    QTreeWidget* ListViewAttributesExecuting = nullptr;
    QLabel* LabelAttributesExecution = nullptr;
    QLabel* LabelAttributesCurrentInfo = nullptr;
    // Below each time field: why its time cannot be used.
    QLabel* m_timeProblemCreation = nullptr;
    QLabel* m_timeProblemChange = nullptr;
    QLabel* m_timeProblemAccess = nullptr;

    // A run is under way (its loop pumps the event queue).
};

} // namespace dorvane::ui
