#pragma once

// The process entry: one instance at a time, the console log before anything else logs, the
// renderer switches and the map plug-in before the GUI application exists, then the application
// object, its set-up, the one event loop (termination signals become quit requests) and the
// tear-down in reverse.

#include <QtCore/QString>

class KVXProcessEntry
{
public:
    // The whole of main.
    static int run(int argc, char* argv[]);

    // The single-instance key: the program's, or in test mode one of the process's own.
    static QString instanceKey(bool testMode);

    // The second-instance refusal: a plain application on the same arguments, the critical box,
    // exit code -1.
    static int refuseSecondInstance(int& argc, char* argv[]);
    // The box alone; needs an application object.
    static void showSecondInstanceMessage();

    // "-desktop" selects desktop OpenGL, "-swrast" software OpenGL, matched exactly; the first of
    // the two on the command line wins.
    static void applyRendererSwitches(int argc, char* argv[]);

    static constexpr int secondInstanceExitCode = -1;
};
