#pragma once

// Logging categories of the system. Each owning source file declares its category once with
// KVX_LOGGING_CATEGORY; the static registration object adds the name to the register before main
// runs, so the user interface can list the categories and switch their debug output.

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class KVXLoggingCategoryRegister : public QObject
{
    Q_OBJECT

public:
    // The one register: created on first use (normally during static initialisation), never destroyed.
    static KVXLoggingCategoryRegister* instance();

    void registerCategory(const char* category);

    // Sorted (case-sensitive) copy of the registered names; a name registered twice appears twice.
    Q_INVOKABLE QStringList registeredCategories();
    Q_INVOKABLE bool categoryLoggingOn(const QString& category) const;
    Q_INVOKABLE void setCategoryLoggingOn(const QString& category, bool enable);

    // Builds and installs the Qt filter rules from the persisted switches and the command-line
    // options; an empty text keeps the options stored by an earlier call.
    void applyFilterRules(const QString& commandLineLoggingOptions);

    // The rule text applyFilterRules installs, without installing it (it stores the options the same way).
    QString filterRules(const QString& commandLineLoggingOptions);

    // The rule text for the categories switched on (in registration order) and the "--logging" value.
    static QString makeFilterRules(const QStringList& switchedOnCategories, const QString& commandLineLoggingOptions);

    static constexpr const char* settingsGroup = "LoggingFilters";

private:
    KVXLoggingCategoryRegister() = default;

    QStringList _registeredCategories;
    QString _commandLineLoggingOptions;
};

class KVXLoggingCategory
{
public:
    explicit KVXLoggingCategory(const char* category)
    {
        KVXLoggingCategoryRegister::instance()->registerCategory(category);
    }
};

#define KVX_DECLARE_LOGGING_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)

#define KVX_LOGGING_CATEGORY(name, categoryText)                  \
    static const KVXLoggingCategory name##Registration(categoryText); \
    Q_LOGGING_CATEGORY(name, categoryText)
