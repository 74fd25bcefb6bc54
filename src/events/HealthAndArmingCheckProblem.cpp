/*
 * Holds one reported problem with fixed texts; its expanded flag alone can change, and setExpanded
 * signals it.
 */
#include "HealthAndArmingCheckProblem.h"

HealthAndArmingCheckProblem::HealthAndArmingCheckProblem(
    const QString& message, const QString& description, const QString& severity)
    : _message(message)
    , _description(description)
    , _severity(severity)
{
}

void HealthAndArmingCheckProblem::setExpanded(bool expanded)
{
    _expanded = expanded;
    emit expandedChanged();
}
