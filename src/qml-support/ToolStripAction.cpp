/*
 * Implements the write side of the button's properties. The setters for flags, index and strings
 * share one pattern: compare, store, then emit, so a repeated value causes no signal and two
 * properties bound to each other settle instead of looping. No setter touches another property, so
 * QML may assign them in any order.
 */
#include "ToolStripAction.h"

#include <QtQml/QQmlComponent>

ToolStripAction::ToolStripAction(QObject* parent)
    : QObject(parent)
{
}

void ToolStripAction::setEnabled(bool enabled)
{
    // The store comes before the signal so that a handler reading the property back, or setting it
    // again, works from the new value.
    if (enabled != _enabled) {
        _enabled = enabled;
        emit enabledChanged(_enabled);
    }
}

void ToolStripAction::setVisible(bool visible)
{
    if (visible != _visible) {
        _visible = visible;
        emit visibleChanged(_visible);
    }
}

void ToolStripAction::setCheckable(bool checkable)
{
    if (checkable != _checkable) {
        _checkable = checkable;
        emit checkableChanged(_checkable);
    }
}

void ToolStripAction::setChecked(bool checked)
{
    // Does not consult _checkable: an action that is not checkable can still be set to checked.
    if (checked != _checked) {
        _checked = checked;
        emit checkedChanged(_checked);
    }
}

void ToolStripAction::setShowAlternateIcon(bool showAlternateIcon)
{
    if (showAlternateIcon != _showAlternateIcon) {
        _showAlternateIcon = showAlternateIcon;
        emit showAlternateIconChanged(_showAlternateIcon);
    }
}

void ToolStripAction::setBiColorIcon(bool biColorIcon)
{
    if (biColorIcon != _biColorIcon) {
        _biColorIcon = biColorIcon;
        emit biColorIconChanged(_biColorIcon);
    }
}

void ToolStripAction::setFullColorIcon(bool fullColorIcon)
{
    if (fullColorIcon != _fullColorIcon) {
        _fullColorIcon = fullColorIcon;
        emit fullColorIconChanged(_fullColorIcon);
    }
}

void ToolStripAction::setNonExclusive(bool nonExclusive)
{
    if (nonExclusive != _nonExclusive) {
        _nonExclusive = nonExclusive;
        emit nonExclusiveChanged(_nonExclusive);
    }
}

void ToolStripAction::setToolStripIndex(int toolStripIndex)
{
    // A new action holds -1, so a first write of 0 is announced while a first write of -1 is not.
    if (toolStripIndex != _toolStripIndex) {
        _toolStripIndex = toolStripIndex;
        emit toolStripIndexChanged(_toolStripIndex);
    }
}

void ToolStripAction::setText(const QString& text)
{
    // QString treats null and empty as equal, so writing "" to a new action emits nothing.
    if (text != _text) {
        _text = text;
        emit textChanged(_text);
    }
}

void ToolStripAction::setIconSource(const QString& iconSource)
{
    if (iconSource != _iconSource) {
        _iconSource = iconSource;
        emit iconSourceChanged(_iconSource);
    }
}

void ToolStripAction::setAlternateIconSource(const QString& alternateIconSource)
{
    if (alternateIconSource != _alternateIconSource) {
        _alternateIconSource = alternateIconSource;
        emit alternateIconSourceChanged(_alternateIconSource);
    }
}

void ToolStripAction::setDropPanelComponent(QQmlComponent* dropPanelComponent)
{
    // The QPointer takes no ownership: a replaced component is neither deleted nor reparented
    // here.
    _dropPanelComponent = dropPanelComponent;
    emit dropPanelComponentChanged();
}
