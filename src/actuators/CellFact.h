#pragma once

// The Fact of one table cell named by a parameter descriptor: the vehicle parameter itself, or the
// boolean view its "show-as" asks for.

class Fact;
class ParameterManager;
class QObject;
class QString;
struct Parameter;

// Null when the default component lacks the parameter. A wrapper gets wrapperParent as parent;
// bitIndex is the bit a "bitset" cell shows.
Fact* cellFact(ParameterManager* parameters, const QString& name, const Parameter& descriptor, int bitIndex,
    QObject* wrapperParent);
