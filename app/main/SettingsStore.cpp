/*
 * Reads and writes the preference values through QSettings, opening a fresh user-scope store in
 * native format for each call instead of keeping one open. Load returns a default TSettings
 * untouched when no file exists; otherwise each key is read as text, parsed as a whole number and
 * handed with its name to SettingOrDefault. The two savers write booleans as 1 or 0, flush at once
 * and report whether QSettings ended without an error.
 */
#include "app/main/SettingsStore.h"

#include <QFile>
#include <QSettings>

namespace dorvane::ui {

namespace {

QSettings OpenSettings()
{
    // The fixed organization and application names decide the file's location, so FilePath,
    // Exists, Load and both savers all reach the same file.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velbrook"),
                     QStringLiteral("Dorvane"));
}

// Reads one key as text with surrounding spaces removed: " 2 " gives 2, while a missing key or
// text such as "2a" gives no value.
std::optional<long long> ReadNumber(const QSettings& settings, const char* name)
{
    const QVariant value = settings.value(QLatin1String(name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const long long number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(number) : std::nullopt;
}

} // namespace

QString SettingsStore::FilePath()
{
    return OpenSettings().fileName();
}

bool SettingsStore::Exists()
{
    return QFile::exists(FilePath());
}

TSettings SettingsStore::Load()
{
    TSettings fields;
    // Checking the file first means a first start yields the default TSettings without opening the
    // store.
    if (!Exists())
        return fields;
    const QSettings settings = OpenSettings();
    fields.CompressionType = SettingOrDefault(kSettingCompressionType, ReadNumber(settings, kSettingCompressionType));
    fields.CompressionPriority =
        SettingOrDefault(kSettingCompressionPriority, ReadNumber(settings, kSettingCompressionPriority));
    fields.DeletionType = SettingOrDefault(kSettingDeletionType, ReadNumber(settings, kSettingDeletionType));
    // Booleans are read as numbers, and any nonzero result counts as true, so a stored 2 or -1
    // turns the option on just like 1.
    fields.IgnoreZerofiles =
        SettingOrDefault(kSettingIgnoreZerofiles, ReadNumber(settings, kSettingIgnoreZerofiles)) != 0;
    fields.CheckUpdate = SettingOrDefault(kSettingCheckUpdate, ReadNumber(settings, kSettingCheckUpdate)) != 0;
    fields.ContainerFormat = SettingOrDefault(kSettingContainerFormat, ReadNumber(settings, kSettingContainerFormat));
    fields.DeleteToTrash = SettingOrDefault(kSettingDeleteToTrash, ReadNumber(settings, kSettingDeleteToTrash)) != 0;
    return fields;
}

bool SettingsStore::SavePanelValues(const TSettings& fields)
{
    QSettings settings = OpenSettings();
    settings.setValue(QLatin1String(kSettingCompressionType), fields.CompressionType);
    settings.setValue(QLatin1String(kSettingCompressionPriority), fields.CompressionPriority);
    settings.setValue(QLatin1String(kSettingDeletionType), fields.DeletionType);
    settings.setValue(QLatin1String(kSettingIgnoreZerofiles), fields.IgnoreZerofiles ? 1 : 0);
    settings.setValue(QLatin1String(kSettingContainerFormat), fields.ContainerFormat);
    settings.setValue(QLatin1String(kSettingDeleteToTrash), fields.DeleteToTrash ? 1 : 0);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SettingsStore::SaveCheckUpdate(bool checkUpdate)
{
    QSettings settings = OpenSettings();
    settings.setValue(QLatin1String(kSettingCheckUpdate), checkUpdate ? 1 : 0);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace dorvane::ui
