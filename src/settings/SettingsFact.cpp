/*
 * Ties a fact to its stored value. Construction filters the metadata, then takes the initial value
 * from storage or from the default; later changes arrive through rawValueChanged and are written
 * back at once. Credentials go to KVXCredentialStore under their plain name, other settings to
 * QSettings under their group. In test mode neither is read or written, so tests start from the
 * defaults.
 */
#include "SettingsFact.h"

#include "FactSettingMetaDataFilter.h"
#include "KVXAppServices.h"
#include "KVXCredentialStore.h"
#include "KVXLoggingCategory.h"

#include <QtCore/QSettings>

KVX_LOGGING_CATEGORY(SettingsFactLog, "kvx.settings.settingsfact")

SettingsFact::SettingsFact(QObject* parent)
    : Fact(parent)
{
}

SettingsFact::SettingsFact(const QString& settingsGroup, FactMetaData* metaData, QObject* parent)
    : Fact(0, metaData->name(), metaData->type(), parent)
    , _settingsGroup(settingsGroup)
    , _credential(KVXCredentialStore::isCredentialSetting(settingsGroup, metaData->name()))
{
    // The filter may adjust the metadata (its default) before anything below uses it.
    _visible = FactSettingMetaDataFilter::filterSetting(settingsGroup, metaData);
    // Has to come before _storedValue, which validates against metaData().
    setMetaData(metaData, false /* setDefaultFromMetaData */);

    if (metaData->defaultValueAvailable()) {
        const QVariant defaultValue = metaData->rawDefaultValue();
        if (KVXAppServices::testMode()) {
            _setInitialRawValue(defaultValue);
        } else if (_visible) {
            _setInitialRawValue(_storedValue(defaultValue));
        } else {
            // A hidden setting always holds its default, whatever the file held.
            _store(defaultValue);
            _setInitialRawValue(defaultValue);
        }
    }

    // Connected last, so nothing set during construction is written back through the slot.
    connect(this, &Fact::rawValueChanged, this, &SettingsFact::_rawValueChanged);
}

// Copies the group and the flags but makes no connection, so a change to the copy is not stored by
// _rawValueChanged.
SettingsFact::SettingsFact(const SettingsFact& other, QObject* parent)
    : Fact(other, parent)
    , _settingsGroup(other._settingsGroup)
    , _visible(other._visible)
    , _credential(other._credential)
{
}

// Used for log messages; gives "Maps/maxCacheDiskSize" for a grouped setting and the bare name for
// the application group.
QString SettingsFact::_key() const
{
    return _settingsGroup.isEmpty() ? name() : _settingsGroup + QLatin1Char('/') + name();
}

QVariant SettingsFact::_storedValue(const QVariant& defaultValue)
{
    QVariant stored;
    if (_credential) {
        const std::optional<QString> value = KVXCredentialStore::read(name());
        if (!value) {
            return defaultValue;
        }
        stored = *value;
    } else {
        QSettings settings;
        if (!_settingsGroup.isEmpty()) {
            settings.beginGroup(_settingsGroup);
        }
        if (!settings.contains(name())) {
            return defaultValue;
        }
        stored = settings.value(name());
    }

    QVariant typedValue;
    QString errorString;
    // Stored values may come back as text, so this both converts to the fact's type and checks the
    // limits. A refused value is left in storage and only replaced by the default in memory.
    if (!metaData()->convertAndValidateRaw(stored, false /* convertOnly */, typedValue, errorString)) {
        if (_credential) {
            qCWarning(SettingsFactLog).noquote()
                << "Stored value of" << _key() << "refused:" << errorString << "- the default applies";
        } else {
            qCWarning(SettingsFactLog).noquote() << "Stored value" << stored.toString() << "of" << _key()
                                                 << "refused:" << errorString << "- the default applies";
        }
        return defaultValue;
    }
    return typedValue;
}

void SettingsFact::_store(const QVariant& value)
{
    if (KVXAppServices::testMode()) {
        return;
    }
    if (_credential) {
        // Credentials are stored as text. The result is not needed here, since the store keeps the
        // value in memory itself when the system cannot take it.
        KVXCredentialStore::write(name(), value.toString());
        return;
    }
    QSettings settings;
    if (!_settingsGroup.isEmpty()) {
        settings.beginGroup(_settingsGroup);
    }
    settings.setValue(name(), value);
}

void SettingsFact::_rawValueChanged(const QVariant& value)
{
    // A value outside the fact's limits (a "no minimum" 0 written in code, say) would be refused with a
    // warning at the next start; leaving the key out gives the same default without the warning.
    QVariant typedValue;
    QString errorString;
    if (!_credential && !metaData()->convertAndValidateRaw(value, false /* convertOnly */, typedValue, errorString)) {
        if (!KVXAppServices::testMode()) {
            QSettings settings;
            if (!_settingsGroup.isEmpty()) {
                settings.beginGroup(_settingsGroup);
            }
            // Without the removal an older value would return: with 5 stored and a minimum of 1,
            // setting 0 deletes the key, and the next start uses the default rather than 5. The
            // fact itself keeps 0 for this session.
            settings.remove(name());
        }
        return;
    }
    _store(value);
}
