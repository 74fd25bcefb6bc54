/*
 * Turns the facts of a root group and its sub-groups into rows of a comma-separated file, opening
 * a new file whenever the set of facts changes. Opening fixes the column list and writes it as the
 * header, and each row then looks its facts up again by those column names. Header and rows share
 * one write path, which closes the file as soon as a line is refused, so the open state of the
 * file tells whether logging can go on.
 */
#include "VehicleCsvLogWriter.h"

#include "Fact.h"
#include "FactGroup.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>

namespace {

// Never more files than this in one second: past it something else is wrong.
constexpr int maxNameAttempts = 100;

} // namespace

VehicleCsvLogWriter::VehicleCsvLogWriter(FactGroup& root, QObject* parent)
    : QObject(parent)
    , _root(root)
{
}

QString VehicleCsvLogWriter::csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, else the outer pair would be doubled
    // too: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList VehicleCsvLogWriter::columnNames() const
{
    QStringList names = _root.factNames();
    for (const QString& groupName : _root.factGroupNames()) {
        FactGroup* const group = _root.getFactGroup(groupName);
        if (!group) {
            continue;
        }
        for (const QString& factName : group->factNames()) {
            names.append(groupName + QLatin1Char('.') + factName);
        }
    }
    return names;
}

bool VehicleCsvLogWriter::open(const QString& directory, int vehicleId, const QDateTime& now)
{
    // Closing comes first because QFile must not be given a new name while it is open. Directory
    // and id are kept for appendRow, which may have to start another file.
    close();
    _directory = directory;
    _vehicleId = vehicleId;
    return _open(now);
}

bool VehicleCsvLogWriter::_open(const QDateTime& now)
{
    const QDir directory(_directory);
    const QString stem = now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + QStringLiteral(" vehicle")
        + QString::number(_vehicleId);
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const QString name
            = attempt == 1 ? stem + QStringLiteral(".csv") : stem + QStringLiteral(" (%1).csv").arg(attempt);
        _file.setFileName(directory.absoluteFilePath(name));
        // NewOnly: a file of another vehicle or an earlier column set is never continued.
        if (_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            _columns = columnNames();
            if (_writeLine(QStringList { QStringLiteral("Timestamp") } + _columns)) {
                return true;
            }
            // A file that cannot take even its header holds nothing worth keeping.
            _file.remove();
            break;
        }
        // If the name exists, the loop goes on to the next suffix: attempt 1 has none, attempt 2
        // adds " (2)", and the last is " (100)".
        if (!_file.exists()) {
            break; // not a name clash: the directory is missing or not writable
        }
    }
    _file.setFileName(QString());
    return false;
}

bool VehicleCsvLogWriter::appendRow(const QDateTime& now)
{
    if (!_file.isOpen()) {
        return false;
    }
    // The names are collected afresh for every row, so a changed order also starts a new file.
    if (columnNames() != _columns) {
        _file.close();
        if (!_open(now)) {
            return false;
        }
    }
    QStringList fields { now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) };
    fields.reserve(_columns.size() + 1);
    for (const QString& column : std::as_const(_columns)) {
        // Splits at the first dot: "battery0.voltage" gives group "battery0" and fact "voltage",
        // while a name without a dot belongs to the root.
        const qsizetype dot = column.indexOf(QLatin1Char('.'));
        FactGroup* const group = dot < 0 ? &_root : _root.getFactGroup(column.left(dot));
        Fact* const fact = group ? group->getFact(dot < 0 ? column : column.mid(dot + 1)) : nullptr;
        // A missing fact still gets an empty field, which keeps later values under their headers.
        fields.append(fact ? fact->cookedValueString() : QString());
    }
    return _writeLine(fields);
}

void VehicleCsvLogWriter::close()
{
    _file.close();
    _columns.clear();
}

bool VehicleCsvLogWriter::_writeLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        quoted.append(csvField(field));
    }
    const QByteArray line = (quoted.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    // The size compared is that of the UTF-8 bytes, not the characters. Flushing on every line
    // makes a refused write show up in this call instead of staying in QFile's buffer.
    if (_file.write(line) == line.size() && _file.flush()) {
        return true;
    }
    // A full disk or a vanished medium: the file is closed, as after a failed open.
    _file.close();
    _columns.clear();
    return false;
}
