/*
 * Declares the state that a tool strip button exposes to QML as properties, each with a getter, a
 * setter and a change signal. Writes go through the setters to private fields, and the signals
 * then make bindings read the getters again. The object draws nothing and reacts to nothing
 * itself: whoever displays it interprets the flags, and a press is reported through triggered.
 */
#pragma once

// One button of a tool strip: plain state that QML declares and binds. What the button does is the
// QML's own (a handler of triggered, or the drop panel it opens).
//
// Threading: GUI thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QQmlComponent;

Q_MOC_INCLUDE(<QtQml / QQmlComponent>)

class ToolStripAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable NOTIFY checkableChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(bool showAlternateIcon READ showAlternateIcon WRITE setShowAlternateIcon NOTIFY showAlternateIconChanged)
    Q_PROPERTY(bool biColorIcon READ biColorIcon WRITE setBiColorIcon NOTIFY biColorIconChanged)
    Q_PROPERTY(bool fullColorIcon READ fullColorIcon WRITE setFullColorIcon NOTIFY fullColorIconChanged)
    Q_PROPERTY(bool nonExclusive READ nonExclusive WRITE setNonExclusive NOTIFY nonExclusiveChanged)
    Q_PROPERTY(int toolStripIndex READ toolStripIndex WRITE setToolStripIndex NOTIFY toolStripIndexChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString iconSource READ iconSource WRITE setIconSource NOTIFY iconSourceChanged)
    Q_PROPERTY(QString alternateIconSource READ alternateIconSource WRITE setAlternateIconSource NOTIFY
            alternateIconSourceChanged)
    Q_PROPERTY(QQmlComponent* dropPanelComponent READ dropPanelComponent WRITE setDropPanelComponent NOTIFY
            dropPanelComponentChanged)

public:
    explicit ToolStripAction(QObject* parent = nullptr);

    bool enabled() const { return _enabled; }
    bool visible() const { return _visible; }
    bool checkable() const { return _checkable; }
    bool checked() const { return _checked; }
    bool showAlternateIcon() const { return _showAlternateIcon; }
    bool biColorIcon() const { return _biColorIcon; }
    bool fullColorIcon() const { return _fullColorIcon; }
    bool nonExclusive() const { return _nonExclusive; }
    int toolStripIndex() const { return _toolStripIndex; }
    QString text() const { return _text; }
    QString iconSource() const { return _iconSource; }
    QString alternateIconSource() const { return _alternateIconSource; }
    // Returns null once the component has been destroyed, because the QPointer clears itself. That
    // clearing emits no dropPanelComponentChanged, so code holding an earlier result must ask
    // again rather than keep the raw pointer.
    QQmlComponent* dropPanelComponent() const { return _dropPanelComponent; }

    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setCheckable(bool checkable);
    void setChecked(bool checked);
    // Changes the flag only. iconSource and alternateIconSource both keep their values, so
    // choosing between them is left to the reader of the properties.
    void setShowAlternateIcon(bool showAlternateIcon);
    void setBiColorIcon(bool biColorIcon);
    // Independent of biColorIcon: setting one does not reset the other, so both can be true at
    // once.
    void setFullColorIcon(bool fullColorIcon);
    void setNonExclusive(bool nonExclusive);
    // Any int is accepted without a range check.
    void setToolStripIndex(int toolStripIndex);
    void setText(const QString& text);
    void setIconSource(const QString& iconSource);
    void setAlternateIconSource(const QString& alternateIconSource);
    // Stores and announces every write, an unchanged component too.
    void setDropPanelComponent(QQmlComponent* dropPanelComponent);

signals:
    // The change signals with an argument carry the value just stored, and the setters emit them
    // only when that value differs from the old one.
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void checkableChanged(bool checkable);
    void checkedChanged(bool checked);
    void showAlternateIconChanged(bool showAlternateIcon);
    void biColorIconChanged(bool biColorIcon);
    void fullColorIconChanged(bool fullColorIcon);
    void nonExclusiveChanged(bool nonExclusive);
    void toolStripIndexChanged(int toolStripIndex);
    void textChanged(const QString& text);
    void iconSourceChanged(const QString& iconSource);
    void alternateIconSourceChanged(const QString& alternateIconSource);
    void triggered(QObject* source);
    // Carries no argument, unlike the other change signals; handlers read the property for the
    // current component.
    void dropPanelComponentChanged();

private:
    // The starting values matter to listeners: a setter announces only a difference from them.
    // Declaring enabled: true therefore emits nothing, while enabled: false emits
    // enabledChanged(false).
    bool _enabled = true;
    bool _visible = true;
    bool _checkable = false;
    bool _checked = false;
    bool _showAlternateIcon = false;
    bool _biColorIcon = false;
    bool _fullColorIcon = false;
    bool _nonExclusive = false;
    // -1 is not a valid list position, so it can be told apart from a real first position of 0.
    int _toolStripIndex = -1;
    QString _text;
    QString _iconSource;
    QString _alternateIconSource;
    // Belongs to the QML that declared it.
    QPointer<QQmlComponent> _dropPanelComponent;
};
