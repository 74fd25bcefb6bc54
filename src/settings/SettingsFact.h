#pragma once

// A fact whose value lives in the application's settings file: it loads its value when it is
// created and writes every change back at once, under its name inside the section settingsGroup
// (the root of the file when that is empty). The credential settings of the application group go
// to the credential store instead.
//
// A value read from the file is checked against the metadata; one that does not convert or lies
// outside the range gives way to the default, with a warning.
//
// Threading: GUI thread only.

#include "Fact.h"

class SettingsFact : public Fact
{
    Q_OBJECT

    Q_PROPERTY(bool visible READ visible CONSTANT)
    // Credential settings: fields that edit them mask the text.
    Q_PROPERTY(bool credential READ credential CONSTANT)

public:
    explicit SettingsFact(QObject* parent = nullptr);
    SettingsFact(const QString& settingsGroup, FactMetaData* metaData, QObject* parent = nullptr);
    // For the meta-type system only.
    SettingsFact(const SettingsFact& other, QObject* parent = nullptr);

    QString settingsGroup() const { return _settingsGroup; }
    bool visible() const { return _visible; }
    bool credential() const { return _credential; }

    // Overrides the core plugin's answer (the video settings show some settings always).
    void setVisible(bool visible) { _visible = visible; }

private slots:
    void _rawValueChanged(const QVariant& value);

private:
    QVariant _storedValue(const QVariant& defaultValue);
    void _store(const QVariant& value);
    QString _key() const;

    QString _settingsGroup;
    bool _visible = true;
    bool _credential = false;
};
