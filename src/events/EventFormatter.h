#pragma once

// Turns an event definition's message and description templates into the text the operator sees.
//
// Templates are UTF-8 text with argument references ("{1}", "{2:.2}", "{1m}", "{1:m}"), a few tags
// ("<param>NAME</param>", "<a href=\"LINK\">TEXT</a>", "<profile name=\"dev\">...</profile>") and
// backslash escapes. The output markup comes from the parser's formatters; everything that came from
// the metadata passes through their escape callback before it reaches the output.

#include <string>

namespace events::parser {

class ParsedEvent;

std::string formatText(const ParsedEvent& event, const std::string& text);

// Argument index (0-based) as a number with unit, or as the texts of its enum entries. Precision -1
// writes floats in the default notation. The result is not escaped.
std::string formatArgument(const ParsedEvent& event, int index, int precision, const std::string& unit);

struct Formatters;

// The HTML callbacks of this system: escape makes <, >, & and " character entities; url and param
// make anchors, but only for the "param://" and "https://" schemes (any other link leaves the text
// without anchor).
void installHtmlFormatters(Formatters& formatters);

} // namespace events::parser
