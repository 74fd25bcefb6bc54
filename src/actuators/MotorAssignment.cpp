#include "MotorAssignment.h"

MotorAssignment::MotorAssignment(QObject* parent, Vehicle*, QmlObjectListModel*)
    : QObject(parent)
{
}

bool MotorAssignment::initAssignment(int, int, int)
{
    return false;
}

void MotorAssignment::start() { }

void MotorAssignment::selectMotor(int) { }

void MotorAssignment::abort()
{
    emit onAbort();
}

void MotorAssignment::spinTimeout() { }
