#pragma once

// The submarine motor page's controller: gathers the vehicle's texts about thrusters and motors while
// it runs its motor-direction detection, for the page to show.
//
// Threading: GUI thread only.

#include "FactPanelController.h"

class APMSubMotorComponentController : public FactPanelController
{
    Q_OBJECT

    Q_PROPERTY(QString motorDetectionMessages READ motorDetectionMessages NOTIFY motorDetectionMessagesChanged)

public:
    explicit APMSubMotorComponentController(QObject* parent = nullptr);

    QString motorDetectionMessages() const { return _motorDetectionMessages; }

public slots:
    void handleNewMessages(int uasid, int componentid, int severity, const QString& text, const QString& description);

signals:
    void motorDetectionMessagesChanged();

private:
    QString _motorDetectionMessages;
};
