/*
 * Matches each argument after the program name against a table of options and writes the results
 * through the pointers in the table.
 */
#include "KVXCommandLineOptions.h"

void scanCommandLineOptions(int& argc, char* argv[], KVXCommandLineOption* options, int optionCount, bool removeMatched)
{
    // Only the flags are reset. A value string keeps what the caller put there unless its option
    // comes with a colon.
    for (int i = 0; i < optionCount; ++i) {
        *options[i].optionFound = false;
    }

    int arg = 1;
    while (arg < argc) {
        const QString argument = QString::fromLocal8Bit(argv[arg]);
        bool matched = false;
        for (int i = 0; i < optionCount && !matched; ++i) {
            KVXCommandLineOption& option = options[i];
            const QString name = QString::fromLatin1(option.optionName);
            const QString nameWithColon = name + QLatin1Char(':');
            // "--logging:a:b" gives "a:b", "--logging:" an empty value; "--loggingx" matches
            // neither form.
            if (argument.startsWith(nameWithColon, Qt::CaseInsensitive)) {
                matched = true;
                if (option.optionValue) {
                    *option.optionValue = argument.mid(nameWithColon.length());
                }
            } else if (argument.compare(name, Qt::CaseInsensitive) == 0) {
                matched = true;
            }
            if (matched) {
                *option.optionFound = true;
            }
        }

        if (matched && removeMatched) {
            // The next argument moves into this slot, so arg stays where it is.
            for (int j = arg; j < argc - 1; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            argv[argc] = nullptr;
        } else {
            ++arg;
        }
    }
}
