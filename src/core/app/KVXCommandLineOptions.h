#pragma once

// The command-line option scanner shared by the process entry and the application object.

#include <QtCore/QString>

struct KVXCommandLineOption {
    const char* optionName; // for example "--logging"
    bool* optionFound;
    QString* optionValue; // null for an option that takes no value
};

// Marks the options found among the arguments from index 1 on. An argument matches an option when it
// equals the option's name or starts with the name followed by ':' (both case-insensitive); the text
// after the colon is the option's value. Unknown arguments are ignored. With removeMatched, matched
// arguments are taken out of argv and argc lowered.
void scanCommandLineOptions(
    int& argc, char* argv[], KVXCommandLineOption* options, int optionCount, bool removeMatched);
