/*
 * Sorts a vehicle's parameters into categories and groups, and chooses which list of facts the
 * editor shows. Choosing a category selects its first group, and a change of group points
 * _parameters at that group's facts. A search instead points _parameters at _searchResults and
 * drops the selection. The lists are built once in the constructor and then grow through
 * _factAdded. Without a parameter manager the lists stay empty and the reset and refresh calls do
 * nothing.
 */
#include "ParameterEditorController.h"

#include "Fact.h"
#include "ParameterEditorCategory.h"
#include "ParameterEditorGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

const QString standardCategory = QStringLiteral("Standard");
// Takes the facts that name no category, as miscGroup takes those that name no group; _buildLists
// moves both towards the end of their lists.
const QString otherCategory = QStringLiteral("Other");
const QString miscGroup = QStringLiteral("Misc");

QString categoryOf(const Fact* fact)
{
    const QString category = fact->category();
    return category.isEmpty() ? otherCategory : category;
}

QString groupOf(const Fact* fact)
{
    const QString group = fact->group();
    return group.isEmpty() ? miscGroup : group;
}

// The index to insert a name at so that the list stays sorted: before the first greater name.
template <class T> int sortedIndex(const QmlObjectListModel& list, const QString& name)
{
    for (int i = 0; i < list.count(); i++) {
        // An equal name is not greater, so a newcomer goes after it: inserting C into A, C, E
        // returns 2.
        if (QString::compare(list.objectAt<T>(i)->name(), name, Qt::CaseSensitive) > 0) {
            return i;
        }
    }
    return list.count();
}

void moveTo(QmlObjectListModel& list, int from, int to)
{
    QObject* const object = list.removeAt(from);
    // The removal shortens the list by one, so a target of the old count must be capped: moving
    // item 1 of 4 to position 4 leaves 3 items and inserts at 3, the new end.
    list.insert(std::min(to, list.count()), object);
}

// A search term: a case-insensitive expression where it is one, else a plain substring.
struct SearchTerm {
    explicit SearchTerm(const QString& text)
        : text(text)
        , expression(text, QRegularExpression::CaseInsensitiveOption)
        , isExpression(expression.isValid())
    {
    }

    bool matches(const QString& subject) const
    {
        // "^RC" is a valid expression and matches at the start only; "RC[" is not valid, so it is
        // looked for as plain text.
        return isExpression ? expression.match(subject).hasMatch() : subject.contains(text, Qt::CaseInsensitive);
    }

    QString text;
    // Must stay declared before isExpression, since members are initialised in declaration order
    // and isExpression asks this one whether it is valid.
    QRegularExpression expression;
    bool isExpression = false;
};

} // namespace

ParameterEditorController::ParameterEditorController(QObject* parent)
    : FactPanelController(parent)
    , _parameterManager(_vehicle ? _vehicle->parameterManager() : nullptr)
{
    // Runs before the connections below, so the first category can be selected once the lists are
    // complete.
    _buildLists();

    _searchTimer.setSingleShot(true);
    _searchTimer.setInterval(searchDelayMsecs);
    connect(this, &ParameterEditorController::currentCategoryChanged, this,
        &ParameterEditorController::_currentCategoryChanged);
    connect(
        this, &ParameterEditorController::currentGroupChanged, this, &ParameterEditorController::_currentGroupChanged);
    connect(this, &ParameterEditorController::searchTextChanged, this, &ParameterEditorController::_searchTextChanged);
    // Shares the search slot, so changing the filter and the text together leads to one pass.
    connect(this, &ParameterEditorController::showModifiedOnlyChanged, this,
        &ParameterEditorController::_searchTextChanged);
    connect(&_searchTimer, &QTimer::timeout, this, &ParameterEditorController::_search);
    if (_parameterManager) {
        connect(_parameterManager, &ParameterManager::factAdded, this, &ParameterEditorController::_factAdded);
    }

    if (_categories.count() > 0) {
        // Must follow the connections: the change signal is what selects the first group and sets
        // the parameters shown.
        setCurrentCategory(_categories[0]);
    }
}

ParameterEditorController::~ParameterEditorController() = default;

void ParameterEditorController::setSearchText(const QString& searchText)
{
    if (searchText != _searchText) {
        _searchText = searchText;
        emit searchTextChanged(searchText);
    }
}

QObject* ParameterEditorController::currentCategory() const
{
    return _currentCategory;
}

void ParameterEditorController::setCurrentCategory(QObject* category)
{
    // An object of another type casts to null and so clears the selection, just as passing null
    // does.
    auto* const newCategory = qobject_cast<ParameterEditorCategory*>(category);
    if (newCategory != _currentCategory) {
        _currentCategory = newCategory;
        emit currentCategoryChanged();
    }
}

QObject* ParameterEditorController::currentGroup() const
{
    return _currentGroup;
}

void ParameterEditorController::setCurrentGroup(QObject* group)
{
    auto* const newGroup = qobject_cast<ParameterEditorGroup*>(group);
    if (newGroup != _currentGroup) {
        _currentGroup = newGroup;
        emit currentGroupChanged();
    }
}

void ParameterEditorController::setShowModifiedOnly(bool showModifiedOnly)
{
    if (showModifiedOnly != _showModifiedOnly) {
        _showModifiedOnly = showModifiedOnly;
        emit showModifiedOnlyChanged();
    }
}

// Replaces the list shown without touching the selected category or group.
void ParameterEditorController::setParameters(QmlObjectListModel* parameters)
{
    if (parameters != _parameters) {
        _parameters = parameters;
        emit parametersChanged();
    }
}

void ParameterEditorController::_currentCategoryChanged()
{
    ParameterEditorGroup* group = nullptr;
    if (_currentCategory && _currentCategory->groups()->count() > 0) {
        group = _currentCategory->groups()->objectAt<ParameterEditorGroup*>(0);
    }
    // A null or empty category leaves the group null, which in turn makes the parameters shown
    // null.
    if (group != _currentGroup) {
        _currentGroup = group;
        emit currentGroupChanged();
    }
}

void ParameterEditorController::_currentGroupChanged()
{
    _parameters = _currentGroup ? _currentGroup->facts() : nullptr;
    emit parametersChanged();
}

void ParameterEditorController::_searchTextChanged()
{
    // One pass for a burst of changes: later changes do not push the pass back.
    if (!_searchTimer.isActive()) {
        // _search reads the text and the filter when the timer fires, so changes made during the
        // wait are included.
        _searchTimer.start();
    }
}

// Finds a category or creates it, entering it in both the map, for lookup, and the list, for
// display; the two must stay in step. With sorted false a new one goes to the end, as in the first
// build; with true it is placed by name, as for facts added later. The controller is its parent
// and deletes it.
ParameterEditorCategory* ParameterEditorController::_categoryFor(const QString& name, bool sorted)
{
    ParameterEditorCategory* category = _categoryMap.value(name, nullptr);
    if (!category) {
        category = new ParameterEditorCategory(name, this);
        _categoryMap.insert(name, category);
        _categories.insert(
            sorted ? sortedIndex<ParameterEditorCategory*>(_categories, name) : _categories.count(), category);
    }
    return category;
}

ParameterEditorGroup* ParameterEditorController::_groupFor(
    ParameterEditorCategory* category, int compId, const QString& name, bool sorted)
{
    // Groups are looked up by name within the category only, so compId matters just when the group
    // is created; facts of another component with the same category and group names join the same
    // group.
    ParameterEditorGroup* group = category->group(name);
    if (!group) {
        group = new ParameterEditorGroup(compId, name, this);
        category->addGroup(group);
        QmlObjectListModel& groups = *category->groups();
        groups.insert(sorted ? sortedIndex<ParameterEditorGroup*>(groups, name) : groups.count(), group);
    }
    return group;
}

// Needs a parameter manager, which _buildLists has checked. Facts keep the order in which
// parameterNames lists them.
void ParameterEditorController::_buildListsForComponent(int compId)
{
    for (const QString& name : _parameterManager->parameterNames(compId)) {
        Fact* const fact = _parameterManager->getParameter(compId, name);
        ParameterEditorCategory* const category = _categoryFor(categoryOf(fact), false);
        _groupFor(category, compId, groupOf(fact), false)->facts()->append(fact);
    }
}

void ParameterEditorController::_buildLists()
{
    if (!_parameterManager) {
        return;
    }
    // Component 1 goes first, so its categories lead the list. If they arrive as Other, Battery,
    // Standard, the two moves below give Standard, Battery, Other; new categories from further
    // components then follow Other.
    _buildListsForComponent(1);
    if (ParameterEditorCategory* standard = _categoryMap.value(standardCategory, nullptr)) {
        const int index = int(_categories.objectList().indexOf(standard));
        if (index > 0) {
            moveTo(_categories, index, 0);
        }
    }
    if (ParameterEditorCategory* other = _categoryMap.value(otherCategory, nullptr)) {
        const int index = int(_categories.objectList().indexOf(other));
        if (index != _categories.count() - 1) {
            moveTo(_categories, index, _categories.count());
        }
    }
    for (int compId : _parameterManager->componentIds()) {
        // Component 1 is already listed; a second pass would append its facts twice.
        if (compId != 1) {
            _buildListsForComponent(compId);
        }
    }
    // Done after all components, since a later one may still append groups behind Misc.
    for (ParameterEditorCategory* category : std::as_const(_categoryMap)) {
        QmlObjectListModel& groups = *category->groups();
        if (ParameterEditorGroup* misc = category->group(miscGroup)) {
            const int index = int(groups.objectList().indexOf(misc));
            if (index != groups.count() - 1) {
                moveTo(groups, index, groups.count());
            }
        }
    }
}

void ParameterEditorController::_factAdded(int compId, Fact* fact)
{
    ParameterEditorCategory* const category = _categoryFor(categoryOf(fact), true);
    QmlObjectListModel& facts = *_groupFor(category, compId, groupOf(fact), true)->facts();
    // Reads the name order of the list as it stands, so the new fact goes before the first greater
    // name.
    facts.insert(sortedIndex<Fact*>(facts, fact->name()), fact);
}

void ParameterEditorController::_search()
{
    const QStringList words = _searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() && !_showModifiedOnly) {
        // Showing results left the current category null, so this counts as a change and brings
        // back a group's facts before the results are emptied.
        setCurrentCategory(_categories.count() > 0 ? _categories[0] : nullptr);
        _searchResults.clear();
        return;
    }

    QList<SearchTerm> terms;
    for (const QString& word : words) {
        terms.append(SearchTerm(word));
    }
    QList<QObject*> found;
    if (_parameterManager) {
        for (const QString& name : _parameterManager->parameterNames(-1)) {
            Fact* const fact = _parameterManager->getParameter(-1, name);
            // A fact without a known default cannot be called modified, so the filter leaves it
            // out.
            if (_showModifiedOnly && (!fact->defaultValueAvailable() || fact->valueEqualsDefault())) {
                continue;
            }
            const QString shortDescription = fact->shortDescription();
            const QString longDescription = fact->longDescription();
            // Each word must match somewhere, but not all in the same text: one may match the name
            // and another a description. With no words this is true for every fact, so the
            // modified filter alone decides.
            const bool all = std::all_of(terms.cbegin(), terms.cend(), [&](const SearchTerm& term) {
                return term.matches(name) || term.matches(shortDescription) || term.matches(longDescription);
            });
            if (all) {
                found.append(fact);
            }
        }
    }
    // One model reset for the whole pass.
    _searchResults.swapObjectList(found);

    if (_parameters != &_searchResults) {
        _parameters = &_searchResults;
        emit parametersChanged();
        // Cleared without their signals: currentGroupChanged would run _currentGroupChanged, which
        // would replace the results with null. Being null also lets the user choose the same
        // category again and have it count as a change.
        _currentCategory = nullptr;
        _currentGroup = nullptr;
    }
}

// Works apart from the editor's own search and changes none of its state. The text is one plain
// substring, so "rc max" must occur with its space. Empty text returns every name whatever the
// flags say; other text with both flags false returns none.
QStringList ParameterEditorController::searchParameters(
    const QString& searchText, bool searchInName, bool searchInDescriptions) const
{
    QStringList names;
    if (!_parameterManager) {
        return names;
    }
    for (const QString& name : _parameterManager->parameterNames(-1)) {
        if (searchText.isEmpty()) {
            names.append(name);
            continue;
        }
        const Fact* const fact = _parameterManager->getParameter(-1, name);
        if ((searchInName && fact->name().contains(searchText, Qt::CaseInsensitive))
            || (searchInDescriptions
                && (fact->shortDescription().contains(searchText, Qt::CaseInsensitive)
                    || fact->longDescription().contains(searchText, Qt::CaseInsensitive)))) {
            names.append(name);
        }
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

void ParameterEditorController::refresh()
{
    if (_parameterManager) {
        _parameterManager->refreshallParameters(0);
    }
}

void ParameterEditorController::resetAllToDefaults()
{
    if (_parameterManager) {
        _parameterManager->resetAllParametersToDefaults();
        // Follows the reset, because values requested before it could still be the old ones.
        _parameterManager->refreshallParameters(0);
    }
}

void ParameterEditorController::resetAllToVehicleConfiguration()
{
    if (_parameterManager) {
        _parameterManager->resetAllToVehicleConfiguration();
        _parameterManager->refreshallParameters(0);
    }
}
