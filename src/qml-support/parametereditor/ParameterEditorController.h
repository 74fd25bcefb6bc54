#pragma once

// Behind the parameter editor page: the vehicle's parameters sorted into categories and groups by
// their metadata ("Standard" first, "Other" last, "Misc" last in each category), the page's current
// category and group, the search (one pass 300 ms after the first change of a burst) and "modified
// only" filter, the tool menu's refresh and resets, and the parameter files: saving all parameters
// and loading a file as the list of its differences from the vehicle, which the operator reviews
// and sends.
//
// The vehicle is the fact panel controller's (the active one, else the offline-editing vehicle),
// fixed at construction. Parameter files come from other vehicles and programs: a line that is not
// five tab-separated fields, or whose value does not read as the parameter's type, is never offered.
//
// Threading: GUI thread only.

#include "FactPanelController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class Fact;
class ParameterEditorCategory;
class ParameterEditorGroup;
class ParameterManager;
class QTextStream;

Q_MOC_INCLUDE("QmlObjectListModel.h")

class ParameterEditorController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QObject* currentCategory READ currentCategory WRITE setCurrentCategory NOTIFY currentCategoryChanged)
    Q_PROPERTY(QObject* currentGroup READ currentGroup WRITE setCurrentGroup NOTIFY currentGroupChanged)
    Q_PROPERTY(bool showModifiedOnly READ showModifiedOnly WRITE setShowModifiedOnly NOTIFY showModifiedOnlyChanged)
    Q_PROPERTY(QmlObjectListModel* categories READ categories CONSTANT)
    Q_PROPERTY(QmlObjectListModel* parameters READ parameters WRITE setParameters NOTIFY parametersChanged)
    Q_PROPERTY(QmlObjectListModel* diffList READ diffList CONSTANT)
    Q_PROPERTY(bool diffOtherVehicle READ diffOtherVehicle WRITE setDiffOtherVehicle NOTIFY diffOtherVehicleChanged)
    Q_PROPERTY(bool diffMultipleComponents READ diffMultipleComponents WRITE setDiffMultipleComponents NOTIFY
            diffMultipleComponentsChanged)

public:
    static constexpr int searchDelayMsecs = 300;

    explicit ParameterEditorController(QObject* parent = nullptr);
    ~ParameterEditorController() override;

    QString searchText() const { return _searchText; }
    void setSearchText(const QString& searchText);
    QObject* currentCategory() const;
    void setCurrentCategory(QObject* category);
    QObject* currentGroup() const;
    void setCurrentGroup(QObject* group);
    bool showModifiedOnly() const { return _showModifiedOnly; }
    void setShowModifiedOnly(bool showModifiedOnly);
    QmlObjectListModel* categories() { return &_categories; }
    QmlObjectListModel* parameters() const { return _parameters; }
    void setParameters(QmlObjectListModel* parameters);
    QmlObjectListModel* diffList() { return &_diffList; }
    bool diffOtherVehicle() const { return _diffOtherVehicle; }
    void setDiffOtherVehicle(bool diffOtherVehicle);
    bool diffMultipleComponents() const { return _diffMultipleComponents; }
    void setDiffMultipleComponents(bool diffMultipleComponents);

    // The default component's names holding the whole text (case-insensitive), sorted; every name
    // for an empty text.
    Q_INVOKABLE QStringList searchParameters(
        const QString& searchText, bool searchInName = true, bool searchInDescriptions = true) const;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void resetAllToDefaults();
    Q_INVOKABLE void resetAllToVehicleConfiguration();

    // A name whose last element has no "." gets ".params"; failure is shown to the operator.
    Q_INVOKABLE void saveToFile(const QString& filename);
    // False only when the file cannot be opened (the previous list stays).
    Q_INVOKABLE bool buildDiffFromFile(const QString& filename);
    Q_INVOKABLE void clearDiff();
    // The entries whose load is set, in list order.
    Q_INVOKABLE void sendDiff();

signals:
    void searchTextChanged(QString searchText);
    void currentCategoryChanged();
    void currentGroupChanged();
    void showModifiedOnlyChanged();
    void parametersChanged();
    void diffOtherVehicleChanged(bool diffOtherVehicle);
    void diffMultipleComponentsChanged(bool diffMultipleComponents);

private slots:
    void _currentCategoryChanged();
    void _currentGroupChanged();
    void _searchTextChanged();
    void _buildLists();
    void _buildListsForComponent(int compId);
    void _factAdded(int compId, Fact* fact);
    void _search();

private:
    struct FileLine;
    // Lines of a parameter file that were not taken, by reason.
    struct RefusedLines {
        int fieldCount = 0;
        int badNumber = 0;
        int unknownType = 0;
        int noName = 0;
        // "line <number>: <text>" of the first refused lines, for the operator to find them.
        QStringList named;
        int unnamed = 0;
        void name(int lineNumber, const QString& line);
        QString text() const;
        QString namedText() const;
    };

    ParameterEditorCategory* _categoryFor(const QString& name, bool sorted);
    ParameterEditorGroup* _groupFor(ParameterEditorCategory* category, int compId, const QString& name, bool sorted);
    void _resetDiff();
    // False when the value text is no value of the line's (or the vehicle parameter's) type.
    bool _addDiffLine(const FileLine& line);

    ParameterManager* _parameterManager = nullptr; // the vehicle's
    QString _searchText;
    QTimer _searchTimer;
    ParameterEditorCategory* _currentCategory = nullptr;
    ParameterEditorGroup* _currentGroup = nullptr;
    bool _showModifiedOnly = false;
    QmlObjectListModel _categories;
    QmlObjectListModel _searchResults;
    QmlObjectListModel* _parameters = nullptr;
    QMap<QString, ParameterEditorCategory*> _categoryMap; // children
    QmlObjectListModel _diffList; // entries are children
    bool _diffOtherVehicle = false;
    bool _diffMultipleComponents = false;
};
